/*
 * Wraps the log component's interfaces and turns each failure into an HRESULT with a sentence for
 * people. Open must succeed first, because the other requests use the interfaces it stores without
 * a null check. Read collects the answer to one request in a batch, either in place or as copies,
 * and that batch then decides how long the records live.
 */
#include "automation/OrvAutoLog.h"

#include "automation/OrvAutoError.h"

#include <new>

namespace {

// Records are taken from the component's enumerator this many at a time.
constexpr ULONG kRecordsPerFetch = 256;

std::wstring TextOf(IOrvHelperBase* errors) {
    OrvBstr text;
    // Every way of having no text ends in an empty string, which callers replace with a sentence
    // of their own.
    if (!errors || FAILED(errors->GetLastErrorInfo(text.put())) || !text) return {};
    return std::wstring(text.get(), text.Length());
}

}  // namespace

OrvAutoBatch::~OrvAutoBatch() {
    // For a batch read in place copies_ is empty, so the component's own records are not freed
    // here.
    for (OrvElogMsg& record : copies_) OrvFreeElogMsgContents(record);
}

HRESULT OrvAutoLog::Failed(HRESULT hr, const wchar_t* operation, std::wstring* failure) const {
    *failure = TextOf(errors_.get());
    if (failure->empty()) {
        *failure = std::wstring(L"The OrvEventLog component failed in ") + operation + L" (" +
                   OrvAutoHexCode(hr) + L").";
    }
    return hr;
}

HRESULT OrvAutoLog::Open(const std::wstring& url, std::wstring* failure) {
    OrvComPtr<IOrvEventLog> log;
    // The component may run in this process or in another one. Read later tells how to take the
    // records by asking the enumerator for IOrvEnumInternal.
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER |
                                  CLSCTX_LOCAL_SERVER, IID_IOrvEventLog, log.put_void());
    if (FAILED(hr)) {
        *failure = hr == REGDB_E_CLASSNOTREG
                       ? L"The OrvEventLog component is not registered (regsvr32 "
                         L"OrvEventLog.dll registers it)."
                       : L"The OrvEventLog component could not be created (" +
                             OrvAutoHexCode(hr) + L").";
        return hr;
    }
    OrvComPtr<IOrvSubscribe> subscribe;
    OrvComPtr<IOrvHelperBase> errors;
    hr = log.As(IID_IOrvSubscribe, &subscribe);
    if (SUCCEEDED(hr)) hr = log.As(IID_IOrvHelperBase, &errors);
    if (FAILED(hr)) {
        *failure = L"The OrvEventLog component lacks one of its interfaces.";
        return hr;
    }
    OrvBstr text = OrvBstr::Copy(url.c_str(), static_cast<UINT>(url.size()));
    if (!text) {
        *failure = L"Out of memory.";
        return E_OUTOFMEMORY;
    }
    hr = log->Init(text.get());
    // The text comes from the new accessor through the local errors, since errors_ still belongs
    // to the previous binding, if there is one. That is why Failed is not used here.
    if (FAILED(hr)) {
        *failure = TextOf(errors.get());
        // OrvEventLog itself exists by now, so this code from Init is taken to mean that a class
        // it needs is missing. The advice replaces even a text from the component.
        if (hr == REGDB_E_CLASSNOTREG) {
            *failure = L"The controller connection component is not registered: register the "
                       L"controller's connection component, or OrvControllerSim.dll for the "
                       L"controller simulator.";
        } else if (failure->empty()) {
            *failure = L"The log " + url + L" could not be opened (" + OrvAutoHexCode(hr) + L").";
        }
        return hr;
    }
    // No step can fail from here on, so the three members change together and belong to the same
    // accessor.
    log_ = std::move(log);
    subscribe_ = std::move(subscribe);
    errors_ = std::move(errors);
    return S_OK;
}

HRESULT OrvAutoLog::Count(LONG* count, std::wstring* failure) {
    const HRESULT hr = log_->GetNumberOfEvents(nullptr, count);
    return FAILED(hr) ? Failed(hr, L"GetNumberOfEvents", failure) : S_OK;
}

HRESULT OrvAutoLog::BufferSize(LONG* size, std::wstring* failure) {
    const HRESULT hr = log_->GetLogBufferSize(nullptr, size);
    return FAILED(hr) ? Failed(hr, L"GetLogBufferSize", failure) : S_OK;
}

HRESULT OrvAutoLog::Clear(bool allLogs, std::wstring* failure) {
    const HRESULT hr = allLogs ? log_->ClearAllLogs(nullptr) : log_->ClearLog(nullptr);
    return FAILED(hr) ? Failed(hr, allLogs ? L"ClearAllLogs" : L"ClearLog", failure) : S_OK;
}

HRESULT OrvAutoLog::Read(OrvEventLogRetrievalMode mode, ULONG mark, LONG maxCount,
                         std::shared_ptr<const OrvAutoBatch>* batch, bool* last,
                         std::wstring* failure) {
    OrvRetrievalParams params = {};
    params.mark = mark;
    params.noOfElts = maxCount;
    std::shared_ptr<OrvAutoBatch> read(new (std::nothrow) OrvAutoBatch);
    if (!read) {
        *failure = L"Out of memory.";
        return E_OUTOFMEMORY;
    }
    HRESULT hr = log_->GetEnumEvents2(nullptr, mode, &params, read->enumerator_.put());
    // The call reports bLast in the same record that carried the mark and the count, so it is read
    // only after success.
    if (FAILED(hr)) return Failed(hr, L"GetEnumEvents2", failure);
    *last = params.bLast != 0;
    // Success without an enumerator means no records: the batch goes out with a count of 0, and
    // begin() equals end().
    if (!read->enumerator_) {
        *batch = std::move(read);
        return S_OK;
    }
    // In the component's process the records are read where they stand, as
    // orvlog reads them: no copy of every string and argument block.
    OrvComPtr<IOrvEnumInternal> inPlace;
    if (SUCCEEDED(read->enumerator_.As(IID_IOrvEnumInternal, &inPlace))) {
        ULONG count = 0;
        OrvElogMsg* first = nullptr;
        // The pointer leads into storage that enumerator_ keeps alive, so the batch must hold that
        // enumerator for as long as the records are read.
        hr = inPlace->GetElems(&count, &first);
        if (FAILED(hr)) {
            *failure = L"The events could not be read from the component (" +
                       OrvAutoHexCode(hr) + L").";
            return hr;
        }
        read->records_ = first;
        // Without a first record the count is forced to 0, so that no index can reach through a
        // null pointer.
        read->count_ = first ? count : 0;
        *batch = std::move(read);
        return S_OK;
    }
    std::vector<OrvElogMsg>& copies = read->copies_;
    for (;;) {
        const std::size_t start = copies.size();
        try {
            // Makes room for a full fetch, which is cut back to what arrived. 600 records come as
            // 256, 256 and 88; with exactly 512, a third fetch of 0 ends the loop.
            copies.resize(start + kRecordsPerFetch);
        } catch (const std::bad_alloc&) {
            *failure = L"Out of memory.";
            return E_OUTOFMEMORY;
        }
        ULONG fetched = 0;
        hr = read->enumerator_->RemNext(kRecordsPerFetch, &copies[start], &fetched);
        // After a failure only the slots of this fetch are dropped. The records of earlier fetches
        // stay in copies_ and are freed by the batch's destructor on return.
        copies.resize(start + (FAILED(hr) ? 0 : fetched));
        if (FAILED(hr)) {
            *failure = L"The events could not be copied from the component (" +
                       OrvAutoHexCode(hr) + L").";
            return hr;
        }
        // The number fetched marks the end, not the result, because S_FALSE for a short fetch also
        // counts as success.
        if (fetched < kRecordsPerFetch) break;
    }
    // The copies stand on their own, so the enumerator is released now and not with the batch.
    read->enumerator_.reset();
    // Set only after the loop, since each resize may move the records to new storage.
    read->records_ = copies.data();
    read->count_ = copies.size();
    *batch = std::move(read);
    return S_OK;
}

HRESULT OrvAutoLog::Subscribe(IOrvEventSink* sink, ULONG* cookie, std::wstring* failure) {
    OrvEventParams params = {};
    params.riid = const_cast<GUID*>(&IID_IOrvEventSink);
    params.pSink = sink;
    params.subscriptionType = NewEventAllLogs;
    // No event data is requested: the notification sink ignores what OnEvent passes, and the
    // records are fetched through Read.
    params.containData = NoData;
    const HRESULT hr = subscribe_->Subscribe(nullptr, &params, cookie);
    return FAILED(hr) ? Failed(hr, L"Subscribe", failure) : S_OK;
}

// Gives no failure text, as the subscription's destructor, which calls this, could not pass one
// on.
HRESULT OrvAutoLog::Unsubscribe(ULONG cookie) { return subscribe_->Unsubscribe(nullptr, cookie); }
