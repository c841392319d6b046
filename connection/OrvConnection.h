/* What passes between the accessor and the controller connection component
 * beyond the client contract (which holds the reply record and the client's
 * callback and sink): the component's interfaces. The class id and
 * interface ids belong to the connection component; they are build settings
 * (ORV_CONNECTION_* cache variables) whose defaults are those of our
 * controller simulator. The interfaces are declared for C++; the ids, which
 * OrvConnection_i.c defines, for C too. */
#ifndef ORVCONNECTION_H
#define ORVCONNECTION_H

#include "OrvEventLog.h"

#ifdef __cplusplus
extern "C" {
#endif
extern const CLSID CLSID_OrvConnection; /* the connection component's class */
extern const IID IID_IOrvBase;
extern const IID IID_IOrvHelperFactory;
extern const IID IID_IOrvHelper;
#ifdef __cplusplus
}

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

#endif /* __cplusplus */

#endif /* ORVCONNECTION_H */
