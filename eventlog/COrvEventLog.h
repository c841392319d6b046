// The accessor: one object serves one binding to a controller's event log.
// Every request goes through the controller's helper obtained at Init.
#pragma once

#include "connection/OrvConnection.h"
#include "eventlog/COrvHelperBase.h"
#include "eventlog/CSmartStruct.h"
#include "eventlog/OrvBoundUrl.h"
#include "eventlog/OrvValueLengths.h"
#include "enum/OrvBatchMemory.h"
#include "enum/OrvRecordStore.h"
#include "framework/CComCoClass.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvCriticalSection.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLog.h"
#include "OrvHolders.h"

#include <atomic>
#include <cstddef>

class COrvEventLog : public CComObjectRootEx<CComMultiThreadModel>,
                     public CComCoClass<COrvEventLog, &CLSID_OrvEventLog>,
                     public COrvHelperBase,
                     public IOrvEventLog,
                     public IOrvSubscribe {
public:
    COrvEventLog() = default;

    HRESULT FinalConstruct() { return batchMemory.Make(); }

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            ORV_INTERFACE_ENTRY(IOrvEventLog),
            ORV_INTERFACE_ENTRY(IOrvSubscribe),
            ORV_INTERFACE_ENTRY(IOrvHelperBase),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IOrvEventLog
    HRESULT STDMETHODCALLTYPE Init(BSTR url) override;
    HRESULT STDMETHODCALLTYPE GetEnumEvents(OrvInParams* rip, OrvRetrievalParams* pRetPar,
                                            IEnumEvents** ppenum) override;
    HRESULT STDMETHODCALLTYPE UnpackEnumEvents(VARIANT* pData, OrvRetrievalParams* pRetPar,
                                               IEnumEvents** ppenum) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfEvents(OrvInParams* rip, LONG* pNoOfEvents) override;
    HRESULT STDMETHODCALLTYPE UnpackNumberOfEvents(VARIANT* data, LONG* pNoOfEvents) override;
    HRESULT STDMETHODCALLTYPE ClearLog(OrvInParams* rip) override;
    HRESULT STDMETHODCALLTYPE UnpackSequenceNumber(VARIANT* pData, ULONG* pSeqNr) override;
    HRESULT STDMETHODCALLTYPE ClearAllLogs(OrvInParams* pRip) override;
    HRESULT STDMETHODCALLTYPE GetLogBufferSize(OrvInParams* rip, LONG* pNoOfEvents) override;
    HRESULT STDMETHODCALLTYPE GetEnumEvents2(OrvInParams* rip, OrvEventLogRetrievalMode mode,
                                             OrvRetrievalParams* pRetPar,
                                             IEnumEvents** ppenum) override;

    // IOrvSubscribe
    HRESULT STDMETHODCALLTYPE Subscribe(OrvInParams* prin, OrvEventParams* pRep,
                                        ULONG* cookie) override;
    HRESULT STDMETHODCALLTYPE Unsubscribe(OrvInParams* prin, ULONG dw) override;

protected:
    // The event-record parser and its key finders. Each finder writes at most
    // capacity characters into value, the terminator included.
    virtual HRESULT ParseElogMsg(OrvElogMsg* pMsg, const OLECHAR* text);
    virtual HRESULT FindQuotedList(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                   std::size_t capacity);
    virtual HRESULT FindQuotedValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                    std::size_t capacity);
    virtual HRESULT FindPlainValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                   std::size_t capacity);

private:
    // Error reporting; each records where the failure was detected. The
    // failure sites call them through eventlog/OrvErrorReporting.h.
    HRESULT ReportError(HRESULT hr, const char* path, int line, const OLECHAR* format, ...);
    HRESULT CheckControllerError(OrvOutParams* reply, const char* path, int line);
    void ReportHelperError(const char* path, int line);
    void AppendErrorLocation(const char* path, int line);
    static const char* SourceFileName(const char* path);
    // The location suffix, "<file>[<line>]; ", widened; returns its length.
    static UINT FormatLocation(const char* path, int line, bool withColon, OLECHAR* out,
                               UINT capacity);

    // Binding rules.
    static bool IsEventLogUrl(BSTR url);
    static bool IsSameController(const OLECHAR* newUrl, const OLECHAR* boundUrl);
    // *outOfProcessOnly tells a creation that failed because the connection
    // component is registered only for another architecture, reached through
    // the DLL surrogate where its interfaces have no proxy.
    HRESULT ConnectToController(BSTR url, OrvComPtr<IOrvHelper>* helper, bool* outOfProcessOnly);

    // Hands a failure to the client's callback, if the call names one.
    HRESULT NotifyCallback(OrvInParams* rip, HRESULT hr);

    // The steps of the request cycle that the requests share.
    // The callback and binding checks that open every request but the
    // retrievals; a failure has been reported (and notified) when returned.
    HRESULT CheckRequest(OrvInParams* rip, const OLECHAR* unboundMessage);
    // The count requests: they differ in item, message and the result for a
    // null out-pointer.
    HRESULT RequestCount(OrvInParams* rip, LONG* pNoOfEvents, const OLECHAR* item,
                         const OLECHAR* unboundMessage, HRESULT nullOutResult);
    // Sends one request; its failures are reported and handed to the
    // callback.
    HRESULT ExecuteRequest(OrvInParams* rip, CSmartStruct& reply, const OLECHAR* verb,
                           BSTR requestUrl, const OLECHAR* item, const OLECHAR* args);
    // The endings of a request without and with a count in its reply.
    HRESULT FinishWithoutReply(OrvInParams* rip, CSmartStruct& reply);
    HRESULT FinishWithCount(OrvInParams* rip, CSmartStruct& reply, LONG* pNoOfEvents);

    // A record of a reply in the form the controller writes, parsed where it
    // stands with the fields ParseElogMsg would give for its text, its
    // arguments left pending in the reply (OrvRecordBatch::MarkPending) and
    // their room added to *need; returns the tab that ends it, or null, with
    // nothing written, when the record has another form. end is the
    // terminator of the reply. The lengths of its values are kept in
    // *lengths, where they fit.
    static const OLECHAR* ParseWellFormedRecord(OrvElogMsg* pMsg, const OLECHAR* text,
                                                const OLECHAR* end, OrvRecordStore::Size* need,
                                                OrvValueLengths* lengths);
    // Makes the pending arguments of such a record, from values (where
    // MarkPending put them) on, in the store: the arguments ParseElogMsg
    // would give. Called for the pending records in the order they were
    // parsed, so that each takes its own kept lengths.
    static void StoreWellFormedArguments(OrvElogMsg* pMsg, const OLECHAR* values,
                                         const OLECHAR* end, OrvRecordStore& store,
                                         OrvValueLengths& lengths);

    OrvBoundUrl url;
    // Stored before bInitialized is published, so that a request that sees
    // the binding also sees its helper.
    OrvComPtr<IOrvHelper> pHelper;
    std::atomic<bool> bInitialized{false};
    // Serialises Init against itself; requests never take it.
    OrvCriticalSection bindLock;
    // The blocks of the last batch unpacked, kept for the next one.
    OrvBatchMemoryHome batchMemory;
};
