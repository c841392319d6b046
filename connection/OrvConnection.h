// What passes between the accessor and the controller connection component:
// the reply record, the component's interfaces, and the client's callback and
// subscription sink. The class id and interface ids belong to the connection
// component; they are build settings (ORV_CONNECTION_* cache variables) whose
// defaults are those of our controller simulator.
#pragma once

#include "module/OrvEventLog.h"

extern "C" {
extern const CLSID CLSID_OrvConnection;  // the connection component's class
extern const IID IID_IOrvBase;
extern const IID IID_IOrvHelperFactory;
extern const IID IID_IOrvHelper;
extern const IID IID_IOrvEventCallback;
extern const IID IID_IOrvEventSink;
}

// The reply of one request: the controller's verdict and its reply text.
struct OrvOutParams {
    HRESULT hr;
    VARIANT data;      // VT_BSTR reply text, when there is one
    ULONG userDef;     // the caller's OrvInParams::userDef
    ULONG reserved;    // 0, never read
};

// Error text of the last failure of an object.
struct IOrvBase : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText) = 0;
};

// One helper per controller; every request goes through it.
struct IOrvHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Execute(OrvInParams* rip, OrvOutParams* pOut, BSTR verb,
                                              BSTR url, BSTR item, BSTR args) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteSubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                       OrvEventParams* pRep, BSTR url, BSTR item,
                                                       BSTR args, ULONG* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteUnsubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                         ULONG dw) = 0;
};

struct IOrvHelperFactory : public IUnknown {
    // rip is always null; the helper for url's controller is returned through
    // ppHelper with one reference, and pOut->hr gives the verdict on the
    // connection.
    virtual HRESULT STDMETHODCALLTYPE CreateHelper(OrvInParams* rip, OrvOutParams* pOut, BSTR url,
                                                   REFIID riid, void** ppHelper) = 0;
};

// The client's receiver of asynchronous results (and of failures detected
// before a request was sent). Its result is ignored.
struct IOrvEventCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* pResult) = 0;
};

// The client's receiver of subscription notifications. pNotification->hr is
// S_OK, userDef is the subscription's OrvEventParams::userDef, and data holds
// VT_BSTR text of the form
//     -ChangeCount <n> -Url <log url> -SeqNo <newest sequence number>
// where n is the number of events added to that log since the previous
// notification of this subscription.
struct IOrvEventSink : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams* pNotification) = 0;
};
