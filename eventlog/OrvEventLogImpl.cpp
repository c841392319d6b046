// The accessor's operations. Every failure the accessor detects is recorded
// here, so that error texts name this file and the line of the check.
#include "eventlog/COrvEventLog.h"

#include "enum/OrvEventEnum.h"
#include "eventlog/OrvBufferCapacities.h"
#include "connection/OrvReplyRecord.h"
#include "eventlog/CSmartStruct.h"
#include "eventlog/OrvErrorReporting.h"
#include "eventlog/OrvLostArguments.h"
#include "eventlog/OrvRecordBatch.h"
#include "eventlog/OrvWideText.h"
#include "OrvHolders.h"
#include "framework/OrvCreator.h"
#include "framework/OrvResult.h"
#include "platform/OrvBoundedFormat.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Binding

HRESULT STDMETHODCALLTYPE COrvEventLog::Init(BSTR newUrl) {
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, !IsEventLogUrl(newUrl), L"OrvEventLog::Init - Bad Url");
    auto guard = bindLock.Lock();
    if (bInitialized.load(std::memory_order_acquire)) {
        ORV_RETURN_HR_MSG_IF(E_INVALIDARG, !IsSameController(newUrl, url.Current().get()),
                             L"OrvEventLog::Init - Can't reinit to different controller");
        const HRESULT hr = url.Bind(newUrl);
        ORV_RETURN_HR_MSG_IF(hr, FAILED(hr), L"OrvEventLog::Init - Out of memory");
        return S_OK;
    }

    OrvComPtr<IOrvHelper> helper;
    bool outOfProcessOnly = false;
    HRESULT hr = ConnectToController(newUrl, &helper, &outOfProcessOnly);
    if (SUCCEEDED(hr)) {
        const HRESULT bound = url.Bind(newUrl);
        if (FAILED(bound)) hr = bound;
    }
    // The creation's own code stays the answer; the text says what is
    // missing, since nothing else tells a caller why the interface is not
    // there.
    ORV_RETURN_HR_MSG_IF(hr, outOfProcessOnly,
                         L" COrvEventLog::Init - Failed connect to controller (the connection "
                         L"component is registered only out of process, for another processor "
                         L"architecture, and its interfaces have no proxy)");
    ORV_RETURN_HR_MSG_IF(hr, FAILED(hr), L" COrvEventLog::Init - Failed connect to controller");
    // Subscriptions the client leaves open stay with the helper, which the
    // accessor keeps until it goes.
    pHelper = std::move(helper);
    bInitialized.store(true, std::memory_order_release);
    return S_OK;
}

HRESULT COrvEventLog::ConnectToController(BSTR connectUrl, OrvComPtr<IOrvHelper>* helper,
                                          bool* outOfProcessOnly) {
    helper->reset();
    OrvComPtr<IOrvHelperFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_ALL, IID_IOrvHelperFactory,
                                  factory.put_void());
    if (hr == E_NOINTERFACE) {
        // A component registered with an application id for the DLL
        // surrogate, but only for the other architecture, is created there;
        // without a proxy its interface cannot come back across.
        OrvComPtr<IUnknown> inProcess;
        const HRESULT local = CoGetClassObject(CLSID_OrvConnection, CLSCTX_INPROC, nullptr,
                                               IID_IUnknown, inProcess.put_void());
        *outOfProcessOnly = local == REGDB_E_CLASSNOTREG || local == CLASS_E_CLASSNOTAVAILABLE;
    }
    if (FAILED(hr)) return hr;
    if (!factory) return E_NOINTERFACE;

    OrvReplyRecord reply;
    hr = factory->CreateHelper(nullptr, reply.get(), connectUrl, IID_IOrvHelper, helper->put_void());
    factory.reset();
    if (FAILED(hr)) {
        helper->reset();
        return hr;
    }
    if (!*helper && SUCCEEDED(reply->hr)) return E_POINTER;
    return reply->hr;
}

// ---------------------------------------------------------------------------
// The request cycle

namespace {

// A callback must be named with the callback's interface id; a null id is as
// wrong as another one.
bool NamesWrongCallback(const OrvInParams* rip) {
    return rip && rip->pCallback &&
           (!rip->riid || !IsEqualIID(*rip->riid, IID_IOrvEventCallback));
}

// The logs root: the bound URL up to, not including, its third "/".
OrvBstr LogsRootOf(BSTR boundUrl) {
    UINT n = 1;
    while (boundUrl[n] && boundUrl[n] != L'/') ++n;  // end of the controller segment
    if (boundUrl[n]) ++n;
    while (boundUrl[n] && boundUrl[n] != L'/') ++n;  // the slash behind "EVENTLOGS"
    return OrvBstr::Copy(boundUrl, n);
}

// The verb, item and argument strings of one helper call.
struct RequestStrings {
    OrvBstr verb, item, args;

    bool Allocate(const OLECHAR* verbText, const OLECHAR* itemText, const OLECHAR* argsText) {
        if (verbText) {
            verb = OrvBstr::Copy(verbText);
            if (!verb) return false;
        }
        if (itemText) {
            item = OrvBstr::Copy(itemText);
            if (!item) return false;
        }
        if (argsText) {
            args = OrvBstr::Copy(argsText);
            if (!args) return false;
        }
        return true;
    }
};

}  // namespace

HRESULT COrvEventLog::NotifyCallback(OrvInParams* rip, HRESULT hr) {
    if (!rip || !rip->pCallback) return hr;
    CSmartStruct notice;
    notice->hr = hr;
    notice->userDef = rip->userDef;
    notice->reserved = 0;
    notice->data.vt = VT_BSTR;
    notice->data.bstrVal = nullptr;
    GetLastErrorInfo(&notice->data.bstrVal);
    static_cast<IOrvEventCallback*>(rip->pCallback)->OnResult(notice.get());
    return hr;
}

HRESULT COrvEventLog::ExecuteRequest(OrvInParams* rip, CSmartStruct& reply, const OLECHAR* verb,
                                     BSTR requestUrl, const OLECHAR* item, const OLECHAR* args) {
    HRESULT hr;
    {
        RequestStrings strings;
        ORV_RETURN_NOTIFIED_MSG_IF(rip, E_OUTOFMEMORY, !strings.Allocate(verb, item, args), L"");
        hr = pHelper->Execute(rip, reply.get(), strings.verb.get(), requestUrl, strings.item.get(),
                              strings.args.get());
    }
    if (FAILED(hr)) ORV_RETURN_HELPER_FAILURE(rip, hr);
    return hr;
}

HRESULT COrvEventLog::FinishWithoutReply(OrvInParams* rip, CSmartStruct& reply) {
    if (!OrvIsSynchronous(rip)) return S_OK;
    return ORV_CONTROLLER_RESULT(reply.get());
}

HRESULT COrvEventLog::FinishWithCount(OrvInParams* rip, CSmartStruct& reply, LONG* pNoOfEvents) {
    if (!OrvIsSynchronous(rip)) return S_OK;
    if (reply->hr >= 0) {
        const HRESULT hr = UnpackNumberOfEvents(&reply->data, pNoOfEvents);
        if (FAILED(hr)) ORV_RETURN_WITH_LOCATION(hr);
    }
    return ORV_CONTROLLER_RESULT(reply.get());
}

// ---------------------------------------------------------------------------
// Event count, buffer size, clearing

HRESULT COrvEventLog::CheckRequest(OrvInParams* rip, const OLECHAR* unboundMessage) {
    // A callback of the wrong kind is not told about its own refusal.
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, NamesWrongCallback(rip), L"");
    ORV_RETURN_NOTIFIED_MSG_IF(rip, E_ABORT, !bInitialized.load(std::memory_order_acquire),
                               unboundMessage);
    return S_OK;
}

HRESULT COrvEventLog::RequestCount(OrvInParams* rip, LONG* pNoOfEvents, const OLECHAR* item,
                                   const OLECHAR* unboundMessage, HRESULT nullOutResult) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(rip, unboundMessage));
    ORV_RETURN_NOTIFIED_MSG_IF(rip, nullOutResult, !pNoOfEvents, L"");
    ORV_RETURN_IF_FAILED(ExecuteRequest(rip, reply, L"GET", url.Current().get(), item, L""));
    return FinishWithCount(rip, reply, pNoOfEvents);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::GetNumberOfEvents(OrvInParams* rip, LONG* pNoOfEvents) {
    return RequestCount(rip, pNoOfEvents, L"NoOfEvents",
                        L"GetNumberOfEvents. Use of helper before initialized", E_POINTER);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::GetLogBufferSize(OrvInParams* rip, LONG* pNoOfEvents) {
    return RequestCount(rip, pNoOfEvents, L"BufSize",
                        L"GetLogBufferSize. Use of helper before initialized", E_INVALIDARG);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::ClearLog(OrvInParams* rip) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(rip, L"ClearLog. Use of helper before initialized"));
    ORV_RETURN_IF_FAILED(ExecuteRequest(rip, reply, L"SET", url.Current().get(), L"ClearLog", L""));
    return FinishWithoutReply(rip, reply);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::ClearAllLogs(OrvInParams* pRip) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(pRip, L"ClearAllLogs. Use of helper before initialized"));
    OrvBstr logsRoot = LogsRootOf(url.Current().get());
    ORV_RETURN_NOTIFIED_MSG_IF(pRip, E_OUTOFMEMORY, !logsRoot, L"");
    ORV_RETURN_IF_FAILED(ExecuteRequest(pRip, reply, L"SET", logsRoot.get(), L"ClearLog", L""));
    return FinishWithoutReply(pRip, reply);
}

// ---------------------------------------------------------------------------
// Scalar replies

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackNumberOfEvents(VARIANT* data, LONG* pNoOfEvents) {
    ORV_RETURN_HR_MSG_IF(E_POINTER, !pNoOfEvents, L"");
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, !data, L"");
    ORV_RETURN_HR_MSG_IF(E_FAIL, data->vt != VT_BSTR || !data->bstrVal,
                         L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR");
    ORV_RETURN_HR_MSG_IF(E_FAIL, !orv::ScanKeyedLong(data->bstrVal, L"-NoOfEvents", pNoOfEvents),
                         L"");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackSequenceNumber(VARIANT* pData, ULONG* pSeqNr) {
    ORV_RETURN_HR_MSG_IF(E_POINTER, !pSeqNr, L"");
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, !pData, L"");
    ORV_RETURN_HR_MSG_IF(E_FAIL, pData->vt != VT_BSTR || !pData->bstrVal, L"");
    ORV_RETURN_HR_MSG_IF(E_FAIL, !orv::ScanKeyedUnsignedLong(pData->bstrVal, L"-SeqNo", pSeqNr),
                         L"UnpackSequenceNumber. Invalid format");
    return S_OK;
}

// ---------------------------------------------------------------------------
// Subscriptions

HRESULT STDMETHODCALLTYPE COrvEventLog::Subscribe(OrvInParams* prin, OrvEventParams* pRep,
                                                  ULONG* cookie) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(prin, L"Subscribe. Object used uninitialized"));
    ORV_RETURN_NOTIFIED_MSG_IF(prin, E_POINTER, !cookie, L"");
    ORV_RETURN_NOTIFIED_MSG_IF(prin, E_INVALIDARG, !pRep, L"");
    ORV_RETURN_NOTIFIED_MSG_IF(prin, E_INVALIDARG,
                               !pRep->riid || !IsEqualIID(*pRep->riid, IID_IOrvEventSink),
                               L"Subscribe. Wrong event-callback riid");
    ORV_RETURN_NOTIFIED_MSG_IF(prin, E_INVALIDARG, pRep->subscriptionType != NewEventAllLogs,
                               L"Subscribe - Subscription type %d not supported",
                               static_cast<int>(pRep->subscriptionType));
    HRESULT hr;
    {
        OrvBstr logsRoot = LogsRootOf(url.Current().get());
        RequestStrings strings;
        ORV_RETURN_NOTIFIED_MSG_IF(prin, E_OUTOFMEMORY,
                                   !logsRoot || !strings.Allocate(nullptr, L"ChangeCount", L""),
                                   L"");
        hr = pHelper->ExecuteSubscribe(prin, reply.get(), pRep, logsRoot.get(),
                                       strings.item.get(), strings.args.get(), cookie);
    }
    if (FAILED(hr)) ORV_RETURN_HELPER_FAILURE(prin, hr);
    return FinishWithoutReply(prin, reply);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::Unsubscribe(OrvInParams* prin, ULONG dw) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(prin, L"Unsubscribe. Object used uninitialized"));
    const HRESULT hr = pHelper->ExecuteUnsubscribe(prin, reply.get(), dw);
    if (FAILED(hr)) ORV_RETURN_HELPER_FAILURE(prin, hr);
    return FinishWithoutReply(prin, reply);
}

// ---------------------------------------------------------------------------
// Event retrieval

namespace {

// A record text holds at most this many characters with its terminator.
constexpr std::size_t kRecordTextCapacity = 3000;

// The header "-NoMess,All %lu,%d": the number of records and the last-batch
// flag, both required.
bool ReadEventReplyHeader(const OLECHAR* text, ULONG* count, LONG* last) {
    const OLECHAR* p = orv::MatchFormatLiteral(text, L"-NoMess,All ");
    p = orv::ScanUnsignedLongField(p, count);
    p = orv::MatchFormatLiteral(p, L",");
    return orv::ScanLongField(p, last) != nullptr;
}

}  // namespace

HRESULT STDMETHODCALLTYPE COrvEventLog::GetEnumEvents(OrvInParams* rip,
                                                      OrvRetrievalParams* pRetPar,
                                                      IEnumEvents** ppenum) {
    IOrvEventLog* self = this;
    return self->GetEnumEvents2(rip, EventLogRetrievalMode_FIFO, pRetPar, ppenum);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::GetEnumEvents2(OrvInParams* rip,
                                                       OrvEventLogRetrievalMode mode,
                                                       OrvRetrievalParams* pRetPar,
                                                       IEnumEvents** ppenum) {
    CSmartStruct reply;
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, NamesWrongCallback(rip), L"");
    ORV_RETURN_NOTIFIED_MSG_IF(rip, E_POINTER, !ppenum || !pRetPar, L"");
    *ppenum = nullptr;
    ORV_RETURN_NOTIFIED_MSG_IF(rip, E_ABORT, !bInitialized.load(std::memory_order_acquire),
                               L"GetEnumEvents. Use of helper before initialized");
    ORV_RETURN_NOTIFIED_MSG_IF(
        rip, E_INVALIDARG, pRetPar->noOfElts < -1,
        L"GetEnumEvents - Only the RetrieveOptimal retrieval mode is supported.");
    const OLECHAR* suffix = nullptr;
    if (mode == EventLogRetrievalMode_FIFO) {
        suffix = L" -Mode FIFO";
    } else if (mode == EventLogRetrievalMode_LIFO) {
        suffix = L" -Mode LIFO";
    } else {
        ORV_RETURN_NOTIFIED_MSG(rip, E_INVALIDARG,
                                L"GetEnumEvents2 - Unsupported event log retrieval mode %d.",
                                static_cast<int>(mode));
    }
    // The longest text fits the product's buffer; a request cut short would
    // ask the controller for something else, so it is never sent.
    OLECHAR args[orv::kRetrievalArgsCapacity];
    ORV_RETURN_NOTIFIED_MSG_IF(
        rip, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
        orv::FormatBounded(args, orv::kRetrievalArgsCapacity, L"-GTSeqNo %lu -MaxNoMess %ld%ls",
                           pRetPar->mark, pRetPar->noOfElts, suffix) < 0,
        L"");

    HRESULT hr = ExecuteRequest(rip, reply, L"GET", url.Current().get(), L"Log", args);
    if (FAILED(hr)) return hr;
    if (!OrvIsSynchronous(rip)) return S_OK;
    if (reply->hr >= 0) {
        hr = UnpackEnumEvents(&reply->data, pRetPar, ppenum);
        if (FAILED(hr)) ORV_RETURN_WITH_LOCATION(hr);
    }
    return ORV_CONTROLLER_RESULT(reply.get());
}

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackEnumEvents(VARIANT* pData,
                                                         OrvRetrievalParams* pRetPar,
                                                         IEnumEvents** ppenum) {
    ORV_RETURN_HR_MSG_IF(E_POINTER, !ppenum || !pRetPar, L"");
    *ppenum = nullptr;
    ORV_RETURN_HR_MSG_IF(E_INVALIDARG, !pData, L"");
    ORV_RETURN_HR_MSG_IF(E_FAIL, pData->vt != VT_BSTR,
                         L"UnpackEnumEvents - VARIANT does not contain BSTR");
    const OLECHAR* text = pData->bstrVal ? pData->bstrVal : L"";
    ULONG count = 0;
    LONG last = 0;
    ORV_RETURN_HR_MSG_IF(E_FAIL, !ReadEventReplyHeader(text, &count, &last), L"");

    // Every record ends with a tab, so a count beyond the text's length can
    // never be met; refusing it here keeps a corrupt header from making us
    // allocate gigabytes first.
    ORV_RETURN_HR_MSG_IF(E_FAIL, count > SysStringLen(pData->bstrVal),
                         L"UnpackEnumEvents - Mismatch in number of elements");
    // One slot beyond the announced count lets a surplus record be parsed
    // before the surplus is noticed.
    const unsigned long long slots = static_cast<unsigned long long>(count) + 1;
    ORV_RETURN_HR_MSG_IF(E_OUTOFMEMORY, !OrvRecordBatch::Representable(slots), L"");
    const OLECHAR* const end = text + SysStringLen(pData->bstrVal);
    OrvRecordBatch records(text, end, batchMemory.Get());
    ORV_RETURN_HR_MSG_IF(E_OUTOFMEMORY, !records.Allocate(slots), L"");

    // The records start behind the header's tab; a reply without a tab has
    // none. Characters behind the last tab are no record.
    const OLECHAR* p = text;
    while (*p && *p != L'\t') ++p;
    if (*p) ++p;
    OLECHAR recordText[kRecordTextCapacity];
    // Each record text is found first and then copied whole. A character
    // above 9 is neither a tab nor the end, and nearly all are: n such go at
    // once, as far as the BSTR reaches. (c - 10 has its top bit set for c
    // below 10, and the compiler tests the n of them in vector registers.)
    auto plain = [&end](const OLECHAR* q, int n) {
        if (end - q < n) return false;
        ULONG low = 0;
        for (int i = 0; i < n; ++i) low |= static_cast<ULONG>(q[i]) - 10u;
        return (low & 0x80000000u) == 0;
    };
    // A record that lost a string or its arguments to a failed allocation
    // fails the reply once the reply itself is known to be sound: handed
    // out, it would look like a whole record, and the retrieval would move
    // on past the lost arguments.
    bool lostArguments = false;
    // The room the records' arguments and strings take in the store.
    OrvRecordStore::Size storeSize;
    OrvValueLengths valueLengths;
    for (const OLECHAR* start = p; *p; start = ++p) {
        OrvElogMsg* const slot = records.Slot(records.Parsed());
        // Nearly every record has the controller's own form and is read
        // where it stands; any other is copied out for ParseElogMsg.
        if (const OLECHAR* tab = ParseWellFormedRecord(slot, start, end, &storeSize, &valueLengths)) {
            p = tab;
        } else {
            for (;; ++p) {
                while (plain(p, 16)) p += 16;
                while (plain(p, 4)) p += 4;
                if (!*p || *p == L'\t') break;
            }
            const std::size_t length = static_cast<std::size_t>(p - start);
            ORV_RETURN_HR_MSG_IF(E_FAIL, length >= kRecordTextCapacity,
                                 L"UnpackEnumEvents - Buffer to small");
            if (!*p) break;
            std::memcpy(recordText, start, length * sizeof(OLECHAR));
            recordText[length] = 0;
            ParseElogMsg(slot, recordText);
            lostArguments |= OrvRecordLostArguments(*slot);
            storeSize.AddRecord(*slot);
        }
        records.CountParsed();
        ORV_RETURN_HR_MSG_IF(E_FAIL, records.Parsed() > count,
                             L"UnpackEnumEvents - Mismatch in number of elements");
    }
    ORV_RETURN_HR_MSG_IF(E_FAIL, records.Parsed() != count,
                         L"UnpackEnumEvents - Mismatch in number of elements");
    // A record that lost a string or its arguments to a failed allocation
    // is not handed out as if whole: the caller retries the same batch.
    ORV_RETURN_HR_MSG_IF(E_OUTOFMEMORY, lostArguments, L"");

    // The arguments and strings of all records, in one block: those read in
    // place made there from the reply, the others moved there.
    if (!storeSize.Empty()) {
        OrvRecordStore& store = records.Store();
        ORV_RETURN_HR_MSG_IF(E_OUTOFMEMORY, !store.Allocate(storeSize, records.Memory()), L"");
        for (std::size_t i = 0; i < count; ++i) {
            OrvElogMsg* const record = records.Slot(i);
            if (const OLECHAR* values = records.Pending(*record)) {
                StoreWellFormedArguments(record, values, end, store, valueLengths);
            } else {
                store.Adopt(*record);
            }
        }
    }

    // The step that failed names the failure: the creation, the hand-over of
    // the records or the query.
    enum class Step { Create, Initialise, Query } step = Step::Create;
    OrvElogMsg* first = records.First();
    const ULONG lastSequenceNumber = count > 0 ? first[count - 1].sequenceNumber : 0;
    const HRESULT hr = OrvCreateInitialisedInstance<CComObject<OrvEventEnum>>(
        IID_IEnumEvents, reinterpret_cast<void**>(ppenum),
        [&](CComObject<OrvEventEnum>& enumerator) {
            step = Step::Initialise;
            const HRESULT initialised =
                enumerator.Init(first, first + count, nullptr, OrvEventEnum::kOwned);
            if (SUCCEEDED(initialised)) {
                // The enumerator owns them now, and the block they point
                // into.
                enumerator.AdoptBatch(records.TakeStore(), records.Memory(),
                                      records.RecordsCapacity());
                records.Release();
                step = Step::Query;
            }
            return initialised;
        });
    if (FAILED(hr)) {
        ORV_RETURN_HR_MSG_IF(hr, step == Step::Create,
                             L"UnpackEnumEvents. Could not create enumerator");
        ORV_RETURN_HR_MSG_IF(hr, step == Step::Initialise,
                             L"UnpackEnumEvents. Could not initialize enumerator");
        ORV_RETURN_HR_MSG(E_UNEXPECTED, L"UnpackEnumEvents. Could not QI enumerator");
    }
    // Only a batch that reached the caller moves the retrieval on, so that a
    // caller retrying after any failure above asks for the same events again.
    if (count > 0) pRetPar->mark = lastSequenceNumber;
    pRetPar->noOfElts = static_cast<LONG>(count);
    pRetPar->bLast = last;
    return S_OK;
}
