// The accessor's operations. Every failure the accessor detects is recorded
// here, so that error texts name this file and the line of the check.
#include "eventlog/COrvEventLog.h"

#include "enum/OrvEventEnum.h"
#include "eventlog/CSmartStruct.h"
#include "eventlog/OrvLostArguments.h"
#include "eventlog/OrvRecordBatch.h"
#include "eventlog/OrvWideText.h"
#include "OrvHolders.h"
#include "framework/OrvResult.h"

#include <cstring>

#define ORV_HERE __FILE__, __LINE__

COrvEventLog::COrvEventLog() = default;

COrvEventLog::~COrvEventLog() {
    // Subscriptions the client left open stay with the helper.
    if (pHelper) pHelper->Release();
}

// ---------------------------------------------------------------------------
// Binding

HRESULT STDMETHODCALLTYPE COrvEventLog::Init(BSTR newUrl) {
    if (!IsEventLogUrl(newUrl)) {
        return ReportError(E_INVALIDARG, ORV_HERE, L"OrvEventLog::Init - Bad Url");
    }
    auto guard = bindLock.Lock();
    if (bInitialized.load(std::memory_order_acquire)) {
        if (!IsSameController(newUrl, url.Current())) {
            return ReportError(E_INVALIDARG, ORV_HERE,
                               L"OrvEventLog::Init - Can't reinit to different controller");
        }
        const HRESULT hr = url.Bind(newUrl);
        if (FAILED(hr)) return ReportError(hr, ORV_HERE, L"OrvEventLog::Init - Out of memory");
        return S_OK;
    }

    IOrvHelper* helper = nullptr;
    HRESULT hr = ConnectToController(newUrl, &helper);
    if (SUCCEEDED(hr)) {
        const HRESULT bound = url.Bind(newUrl);
        if (FAILED(bound)) hr = bound;
    }
    if (FAILED(hr)) {
        if (helper) helper->Release();
        return ReportError(hr, ORV_HERE, L" COrvEventLog::Init - Failed connect to controller");
    }
    pHelper = helper;
    bInitialized.store(true, std::memory_order_release);
    return S_OK;
}

HRESULT COrvEventLog::ConnectToController(BSTR connectUrl, IOrvHelper** ppHelper) {
    *ppHelper = nullptr;
    OrvComPtr<IOrvHelperFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_ALL, IID_IOrvHelperFactory,
                                  factory.put_void());
    if (FAILED(hr)) return hr;
    if (!factory) return E_NOINTERFACE;

    OrvOutParams reply = {};
    VariantInit(&reply.data);
    hr = factory->CreateHelper(nullptr, &reply, connectUrl, IID_IOrvHelper,
                               reinterpret_cast<void**>(ppHelper));
    factory.reset();
    if (FAILED(hr)) {
        VariantClear(&reply.data);
        if (*ppHelper) (*ppHelper)->Release();
        *ppHelper = nullptr;
        return hr;
    }
    VariantClear(&reply.data);
    if (!*ppHelper && SUCCEEDED(reply.hr)) return E_POINTER;
    return reply.hr;
}

// ---------------------------------------------------------------------------
// The request cycle

namespace {

bool IsSynchronous(const OrvInParams* rip) { return !rip || rip->callType == Sync; }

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
        if (!strings.Allocate(verb, item, args)) {
            return NotifyCallback(rip, ReportError(E_OUTOFMEMORY, ORV_HERE, L""));
        }
        hr = pHelper->Execute(rip, reply.get(), strings.verb.get(), requestUrl, strings.item.get(),
                              strings.args.get());
    }
    if (FAILED(hr)) {
        ReportHelperError(ORV_HERE);
        return NotifyCallback(rip, hr);
    }
    return hr;
}

HRESULT COrvEventLog::FinishWithoutReply(OrvInParams* rip, CSmartStruct& reply) {
    if (!IsSynchronous(rip)) return S_OK;
    return CheckControllerError(reply.get(), ORV_HERE);
}

HRESULT COrvEventLog::FinishWithCount(OrvInParams* rip, CSmartStruct& reply, LONG* pNoOfEvents) {
    if (!IsSynchronous(rip)) return S_OK;
    if (reply->hr >= 0) {
        const HRESULT hr = UnpackNumberOfEvents(&reply->data, pNoOfEvents);
        if (FAILED(hr)) {
            AppendErrorLocation(ORV_HERE);
            return hr;
        }
    }
    return CheckControllerError(reply.get(), ORV_HERE);
}

// ---------------------------------------------------------------------------
// Event count, buffer size, clearing

HRESULT COrvEventLog::CheckRequest(OrvInParams* rip, const OLECHAR* unboundMessage) {
    // A callback of the wrong kind is not told about its own refusal.
    if (NamesWrongCallback(rip)) return ReportError(E_INVALIDARG, ORV_HERE, L"");
    if (!bInitialized.load(std::memory_order_acquire)) {
        return NotifyCallback(rip, ReportError(E_ABORT, ORV_HERE, unboundMessage));
    }
    return S_OK;
}

HRESULT COrvEventLog::RequestCount(OrvInParams* rip, LONG* pNoOfEvents, const OLECHAR* item,
                                   const OLECHAR* unboundMessage, HRESULT nullOutResult) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(rip, unboundMessage));
    if (!pNoOfEvents) return NotifyCallback(rip, ReportError(nullOutResult, ORV_HERE, L""));
    ORV_RETURN_IF_FAILED(ExecuteRequest(rip, reply, L"GET", url.Current(), item, L""));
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
    ORV_RETURN_IF_FAILED(ExecuteRequest(rip, reply, L"SET", url.Current(), L"ClearLog", L""));
    return FinishWithoutReply(rip, reply);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::ClearAllLogs(OrvInParams* pRip) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(pRip, L"ClearAllLogs. Use of helper before initialized"));
    OrvBstr logsRoot = LogsRootOf(url.Current());
    if (!logsRoot) return NotifyCallback(pRip, ReportError(E_OUTOFMEMORY, ORV_HERE, L""));
    ORV_RETURN_IF_FAILED(ExecuteRequest(pRip, reply, L"SET", logsRoot.get(), L"ClearLog", L""));
    return FinishWithoutReply(pRip, reply);
}

// ---------------------------------------------------------------------------
// Scalar replies

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackNumberOfEvents(VARIANT* data, LONG* pNoOfEvents) {
    if (!pNoOfEvents) return ReportError(E_POINTER, ORV_HERE, L"");
    if (!data) return ReportError(E_INVALIDARG, ORV_HERE, L"");
    if (data->vt != VT_BSTR || !data->bstrVal) {
        return ReportError(E_FAIL, ORV_HERE,
                           L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR");
    }
    if (!orv::ScanKeyedLong(data->bstrVal, L"-NoOfEvents", pNoOfEvents)) {
        return ReportError(E_FAIL, ORV_HERE, L"");
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackSequenceNumber(VARIANT* pData, ULONG* pSeqNr) {
    if (!pSeqNr) return ReportError(E_POINTER, ORV_HERE, L"");
    if (!pData) return ReportError(E_INVALIDARG, ORV_HERE, L"");
    if (pData->vt != VT_BSTR || !pData->bstrVal) return ReportError(E_FAIL, ORV_HERE, L"");
    if (!orv::ScanKeyedUnsignedLong(pData->bstrVal, L"-SeqNo", pSeqNr)) {
        return ReportError(E_FAIL, ORV_HERE, L"UnpackSequenceNumber. Invalid format");
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Subscriptions

HRESULT STDMETHODCALLTYPE COrvEventLog::Subscribe(OrvInParams* prin, OrvEventParams* pRep,
                                                  ULONG* cookie) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(prin, L"Subscribe. Object used uninitialized"));
    if (!cookie) return NotifyCallback(prin, ReportError(E_POINTER, ORV_HERE, L""));
    if (!pRep) return NotifyCallback(prin, ReportError(E_INVALIDARG, ORV_HERE, L""));
    if (!pRep->riid || !IsEqualIID(*pRep->riid, IID_IOrvEventSink)) {
        return NotifyCallback(
            prin, ReportError(E_INVALIDARG, ORV_HERE, L"Subscribe. Wrong event-callback riid"));
    }
    if (pRep->subscriptionType != NewEventAllLogs) {
        return NotifyCallback(prin, ReportError(E_INVALIDARG, ORV_HERE,
                                                L"Subscribe - Subscription type %d not supported",
                                                static_cast<int>(pRep->subscriptionType)));
    }
    HRESULT hr;
    {
        OrvBstr logsRoot = LogsRootOf(url.Current());
        RequestStrings strings;
        if (!logsRoot || !strings.Allocate(nullptr, L"ChangeCount", L"")) {
            return NotifyCallback(prin, ReportError(E_OUTOFMEMORY, ORV_HERE, L""));
        }
        hr = pHelper->ExecuteSubscribe(prin, reply.get(), pRep, logsRoot.get(),
                                       strings.item.get(), strings.args.get(), cookie);
    }
    if (FAILED(hr)) {
        ReportHelperError(ORV_HERE);
        return NotifyCallback(prin, hr);
    }
    return FinishWithoutReply(prin, reply);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::Unsubscribe(OrvInParams* prin, ULONG dw) {
    CSmartStruct reply;
    ORV_RETURN_IF_FAILED(CheckRequest(prin, L"Unsubscribe. Object used uninitialized"));
    const HRESULT hr = pHelper->ExecuteUnsubscribe(prin, reply.get(), dw);
    if (FAILED(hr)) {
        ReportHelperError(ORV_HERE);
        return NotifyCallback(prin, hr);
    }
    return FinishWithoutReply(prin, reply);
}

// ---------------------------------------------------------------------------
// Event retrieval

namespace {

// A record text holds at most this many characters with its terminator.
constexpr std::size_t kRecordTextCapacity = 3000;
// The longest argument text: -GTSeqNo 4294967295 -MaxNoMess 2147483647 -Mode LIFO
constexpr UINT kRetrievalArgsCapacity = 64;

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
    if (NamesWrongCallback(rip)) return ReportError(E_INVALIDARG, ORV_HERE, L"");
    if (!ppenum || !pRetPar) return NotifyCallback(rip, ReportError(E_POINTER, ORV_HERE, L""));
    *ppenum = nullptr;
    if (!bInitialized.load(std::memory_order_acquire)) {
        return NotifyCallback(
            rip, ReportError(E_ABORT, ORV_HERE, L"GetEnumEvents. Use of helper before initialized"));
    }
    if (pRetPar->noOfElts < -1) {
        return NotifyCallback(
            rip, ReportError(E_INVALIDARG, ORV_HERE,
                             L"GetEnumEvents - Only the RetrieveOptimal retrieval mode is supported."));
    }
    OLECHAR args[kRetrievalArgsCapacity];
    const int length = wsprintfW(args, L"-GTSeqNo %lu -MaxNoMess %ld", pRetPar->mark,
                                 pRetPar->noOfElts);
    const OLECHAR* suffix = nullptr;
    if (mode == EventLogRetrievalMode_FIFO) {
        suffix = L" -Mode FIFO";
    } else if (mode == EventLogRetrievalMode_LIFO) {
        suffix = L" -Mode LIFO";
    } else {
        return NotifyCallback(
            rip, ReportError(E_INVALIDARG, ORV_HERE,
                             L"GetEnumEvents2 - Unsupported event log retrieval mode %d.",
                             static_cast<int>(mode)));
    }
    wsprintfW(args + length, L"%ls", suffix);

    HRESULT hr = ExecuteRequest(rip, reply, L"GET", url.Current(), L"Log", args);
    if (FAILED(hr)) return hr;
    if (!IsSynchronous(rip)) return S_OK;
    if (reply->hr >= 0) {
        hr = UnpackEnumEvents(&reply->data, pRetPar, ppenum);
        if (FAILED(hr)) {
            AppendErrorLocation(ORV_HERE);
            return hr;
        }
    }
    return CheckControllerError(reply.get(), ORV_HERE);
}

HRESULT STDMETHODCALLTYPE COrvEventLog::UnpackEnumEvents(VARIANT* pData,
                                                         OrvRetrievalParams* pRetPar,
                                                         IEnumEvents** ppenum) {
    if (!ppenum || !pRetPar) return ReportError(E_POINTER, ORV_HERE, L"");
    *ppenum = nullptr;
    if (!pData) return ReportError(E_INVALIDARG, ORV_HERE, L"");
    if (pData->vt != VT_BSTR) {
        return ReportError(E_FAIL, ORV_HERE, L"UnpackEnumEvents - VARIANT does not contain BSTR");
    }
    const OLECHAR* text = pData->bstrVal ? pData->bstrVal : L"";
    ULONG count = 0;
    LONG last = 0;
    if (!ReadEventReplyHeader(text, &count, &last)) return ReportError(E_FAIL, ORV_HERE, L"");

    // One slot beyond the announced count lets a surplus record be parsed
    // before the surplus is noticed.
    // Every record ends with a tab, so a count beyond the text's length can
    // never be met; refusing it here keeps a corrupt header from making us
    // allocate gigabytes first.
    if (count > SysStringLen(pData->bstrVal)) {
        return ReportError(E_FAIL, ORV_HERE, L"UnpackEnumEvents - Mismatch in number of elements");
    }
    const unsigned long long slots = static_cast<unsigned long long>(count) + 1;
    if (!OrvRecordBatch::Representable(slots)) return ReportError(E_OUTOFMEMORY, ORV_HERE, L"");
    OrvRecordBatch records;
    if (!records.Allocate(slots)) return ReportError(E_OUTOFMEMORY, ORV_HERE, L"");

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
    const OLECHAR* const end = text + SysStringLen(pData->bstrVal);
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
    for (const OLECHAR* start = p; *p; start = ++p) {
        OrvElogMsg* const slot = records.Slot(records.Parsed());
        // Nearly every record has the controller's own form and is read
        // where it stands; any other is copied out for ParseElogMsg.
        if (const OLECHAR* tab = ParseWellFormedRecord(slot, start, end)) {
            p = tab;
        } else {
            for (;; ++p) {
                while (plain(p, 16)) p += 16;
                while (plain(p, 4)) p += 4;
                if (!*p || *p == L'\t') break;
            }
            const std::size_t length = static_cast<std::size_t>(p - start);
            if (length >= kRecordTextCapacity) {
                return ReportError(E_FAIL, ORV_HERE, L"UnpackEnumEvents - Buffer to small");
            }
            if (!*p) break;
            std::memcpy(recordText, start, length * sizeof(OLECHAR));
            recordText[length] = 0;
            ParseElogMsg(slot, recordText);
        }
        records.CountParsed();
        lostArguments |= OrvRecordLostArguments(*slot);
        if (records.Parsed() > count) {
            return ReportError(E_FAIL, ORV_HERE,
                               L"UnpackEnumEvents - Mismatch in number of elements");
        }
    }
    if (records.Parsed() != count) {
        return ReportError(E_FAIL, ORV_HERE, L"UnpackEnumEvents - Mismatch in number of elements");
    }
    if (lostArguments) return ReportError(E_OUTOFMEMORY, ORV_HERE, L"");

    CComObject<OrvEventEnum>* enumerator = nullptr;
    HRESULT hr = OrvCreateEventEnum(&enumerator);
    if (FAILED(hr)) {
        return ReportError(hr, ORV_HERE, L"UnpackEnumEvents. Could not create enumerator");
    }
    OrvElogMsg* first = records.First();
    hr = enumerator->Init(first, first + count, nullptr, 2);
    if (FAILED(hr)) {
        delete enumerator;
        return ReportError(hr, ORV_HERE, L"UnpackEnumEvents. Could not initialize enumerator");
    }
    records.Release();  // the enumerator owns them now
    const ULONG lastSequenceNumber = count > 0 ? first[count - 1].sequenceNumber : 0;
    hr = enumerator->QueryInterface(IID_IEnumEvents, reinterpret_cast<void**>(ppenum));
    if (FAILED(hr)) {
        *ppenum = nullptr;
        delete enumerator;
        return ReportError(E_UNEXPECTED, ORV_HERE, L"UnpackEnumEvents. Could not QI enumerator");
    }
    // Only a batch that reached the caller moves the retrieval on, so that a
    // caller retrying after any failure above asks for the same events again.
    if (count > 0) pRetPar->mark = lastSequenceNumber;
    pRetPar->noOfElts = static_cast<LONG>(count);
    pRetPar->bLast = last;
    return S_OK;
}
