#include "tools/orvlog/com/OrvlogComSource.h"

#include "connection/OrvConnection.h"

#include "tools/orvlog/com/OrvlogBindingFailure.h"
#include "tools/orvlog/com/OrvlogConnectionReason.h"
#include "tools/orvlog/com/OrvlogEventSink.h"
#include "tools/orvlog/com/OrvlogReceivedRecords.h"
#include "tools/orvlog/system/OrvlogTestHook.h"
#include "tools/orvlog/system/OrvlogText.h"

#include <chrono>

namespace orvlog {

namespace {

// The connection component answers a timed-out request itself; orvlog
// waits this much longer before it gives up on an answer that never comes.
constexpr std::chrono::milliseconds kAnswerGrace(2000);

// Records are fetched from the enumerator this many at a time.
constexpr ULONG kRecordsPerFetch = 64;

bool OutOfProcess(DWORD context) { return context == CLSCTX_LOCAL_SERVER; }

// How often a request waiting for its answer looks at the stop request.
constexpr std::chrono::milliseconds kStopPoll(20);

// Only a 64-bit orvlog has 32-bit servers that a surrogate could run for
// it. A failed in-process binding falls back to the surrogate when it failed
// for want of a server of this process's architecture: the component
// itself, or the connection component that its Init creates.
#if defined(_WIN64)
constexpr bool kSurrogateFallback = true;
bool CannotRunInProcess(HRESULT hr) {
    // E_NOINTERFACE: the connection component exists only for the other
    // architecture, so Init got it from the surrogate without a proxy.
    return hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE ||
           hr == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT) || hr == E_NOINTERFACE;
}
#else
constexpr bool kSurrogateFallback = false;
bool CannotRunInProcess(HRESULT) { return false; }
#endif

// UnpackEnumEvents takes its record as [out] only: through the proxy the
// component unpacks into a blank one, so what it leaves alone in its own
// process comes back zero. A mark of zero after an empty batch would send
// the next read back to the oldest event. Put back from the request, the
// record is what an in-process unpack leaves.
void KeepWhatUnpackingLeaves(const OrvRetrievalParams& asked, OrvRetrievalParams* unpacked) {
    unpacked->cursor = asked.cursor;
    if (unpacked->noOfElts == 0) unpacked->mark = asked.mark;
}

}  // namespace

std::wstring ErrorTextOf(IOrvHelperBase* errors) {
    OrvBstr text;
    if (!errors || FAILED(errors->GetLastErrorInfo(text.put())) || !text) return {};
    return std::wstring(text.get(), text.Length());
}

HRESULT ComEventSource::Bind(const std::wstring& url, DWORD context, Binding* binding,
                             Failure* failure) {
    OrvComPtr<IOrvEventLog> log;
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, context, IID_IOrvEventLog,
                                  log.put_void());
    if (FAILED(hr)) {
        *failure = CreationFailure("CoCreateInstance(OrvEventLog)", hr, OutOfProcess(context));
        return hr;
    }
    OrvComPtr<IOrvSubscribe> subscribe;
    OrvComPtr<IOrvHelperBase> errors;
    hr = log.As(IID_IOrvSubscribe, &subscribe);
    if (SUCCEEDED(hr)) hr = log.As(IID_IOrvHelperBase, &errors);
    if (FAILED(hr)) {
        *failure = CreationFailure("QueryInterface", hr, OutOfProcess(context));
        failure->text = L"the OrvEventLog object lacks an interface";
        return hr;
    }

    OrvBstr bstrUrl = OrvBstr::Copy(url.c_str(), static_cast<UINT>(url.size()));
    if (!bstrUrl) {
        *failure = Failure{"Init", E_OUTOFMEMORY, L"out of memory"};
        return E_OUTOFMEMORY;
    }
    hr = log->Init(bstrUrl.get());
    if (FAILED(hr)) {
        if (hr == REGDB_E_CLASSNOTREG) {
            *failure = ConnectionNotRegistered(OutOfProcess(context));
        } else if (hr == E_INVALIDARG) {
            *failure = Failure{"Init", hr, ErrorTextOf(errors.get()), {},
                               "a log's URL has the form /CONTROLLER/EVENTLOGS/LOG"};
        } else {
            // The component's own text says only that it could not connect.
            *failure = Failure{"Init", hr, ErrorTextOf(errors.get()),
                               ConnectionComponentReason(url, context), {}};
        }
        return hr;
    }
    binding->log = std::move(log);
    binding->subscribe = std::move(subscribe);
    binding->errors = std::move(errors);
    return S_OK;
}

HRESULT ComEventSource::Open(const std::wstring& url, ULONG timeoutMs, Activation activation,
                             const Wakeup* stop, std::unique_ptr<ComEventSource>* source,
                             Failure* failure) {
    std::unique_ptr<ComEventSource> opened(new ComEventSource(url, timeoutMs, activation, stop));
    const HRESULT hr = opened->Rebind();
    if (FAILED(hr)) {
        *failure = opened->failure_;
        return hr;
    }
    *source = std::move(opened);
    return S_OK;
}

HRESULT ComEventSource::Rebind() {
    Binding binding;
    if (activation_ == Activation::OutOfProcess) {
        const HRESULT hr = Bind(url_, CLSCTX_LOCAL_SERVER, &binding, &failure_);
        if (FAILED(hr)) return hr;
    } else {
        HRESULT hr = Bind(url_, CLSCTX_INPROC_SERVER, &binding, &failure_);
        if (FAILED(hr) && kSurrogateFallback && CannotRunInProcess(hr)) {
            // The component, or the connection component it creates, is
            // not there for this process's architecture: the 32-bit ones
            // can still serve it from the system's DLL surrogate.
            const Failure inProcess = failure_;
            hr = Bind(url_, CLSCTX_LOCAL_SERVER, &binding, &failure_);
            if (FAILED(hr)) {
                // Neither way works: say why for each.
                failure_.text = L"the component could not run in orvlog's process (" +
                                Wide(inProcess.operation) + L": " + inProcess.text +
                                L"), nor out of process, through the DLL surrogate: " +
                                failure_.text;
                return hr;
            }
            activation_ = Activation::OutOfProcess;
            activationNotice_ = L"the component could not run in orvlog's process (" +
                                Wide(inProcess.operation) + L": " + inProcess.text +
                                L"); using it out of process, through the DLL surrogate";
        }
        if (FAILED(hr)) return hr;
    }
    log_ = std::move(binding.log);
    subscribe_ = std::move(binding.subscribe);
    errors_ = std::move(binding.errors);
    return S_OK;
}

HRESULT ComEventSource::Fail(const char* operation, HRESULT hr) {
    return Fail(operation, hr, ErrorTextOf(errors_.get()));
}

HRESULT ComEventSource::Fail(const char* operation, HRESULT hr, std::wstring text) {
    failure_ = Failure{operation, hr, std::move(text)};
    return hr;
}

OrvInParams ComEventSource::SynchronousParams() const {
    OrvInParams in = {};
    in.callType = Sync;
    in.timeOut = timeoutMs_;
    return in;
}

HRESULT ComEventSource::Send(const char* operation,
                             const std::function<HRESULT(OrvInParams*)>& request,
                             ResultCallback::Arrival arrival, Request* sent) {
    OrvComPtr<ResultCallback> callback = ResultCallback::Create(std::move(arrival));
    if (!callback) return Fail(operation, E_OUTOFMEMORY, L"out of memory");

    OrvInParams in = {};
    in.riid = const_cast<GUID*>(&IID_IOrvEventCallback);
    in.pCallback = callback.get();
    in.callType = Async;
    in.timeOut = timeoutMs_;
    in.cid = nextCallId_++;

    // A failure that the accessor finds before the request is sent is
    // returned here (and also handed to the callback, which is then
    // dropped unread).
    const HRESULT hr = request(&in);
    if (FAILED(hr)) return Fail(operation, hr);
    sent->operation = operation;
    sent->callback = std::move(callback);
    sent->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_) +
                     kAnswerGrace;
    return S_OK;
}

HRESULT ComEventSource::Await(const Request& request) {
    AtTestHook(TestHookPoint::AnswerAwaited);
    ResultCallback& callback = *request.callback.get();
    // Waited for in slices, so that Ctrl-C is answered at once; a late
    // answer then goes to the callback, which nobody reads any more. An
    // answer that came while orvlog was busy elsewhere is taken whatever
    // the time.
    bool answered = callback.Wait(std::chrono::milliseconds(0));
    while (!answered && std::chrono::steady_clock::now() < request.deadline) {
        if (stop_ && stop_->StopRequested()) {
            callback.GiveUp();
            return Fail(request.operation, E_ABORT, L"interrupted while waiting for the controller");
        }
        const auto left = request.deadline - std::chrono::steady_clock::now();
        answered = callback.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
            left < kStopPoll ? left : std::chrono::steady_clock::duration(kStopPoll)));
    }
    if (!answered) {
        callback.GiveUp();
        return Fail(request.operation, HRESULT_FROM_WIN32(ERROR_TIMEOUT),
                    L"no answer from the controller within " + std::to_wstring(timeoutMs_) +
                        L" ms");
    }
    if (FAILED(callback.Result())) {
        return Fail(request.operation, callback.Result(), callback.ReplyText());
    }
    return S_OK;
}

HRESULT ComEventSource::Ask(const char* operation,
                            const std::function<HRESULT(OrvInParams*)>& request,
                            OrvComPtr<ResultCallback>* answer,
                            ResultCallback::Arrival arrival) {
    Request sent;
    HRESULT hr = Send(operation, request, std::move(arrival), &sent);
    if (SUCCEEDED(hr)) hr = Await(sent);
    if (FAILED(hr)) return hr;
    *answer = std::move(sent.callback);
    return S_OK;
}

HRESULT ComEventSource::CountEvents(LONG* count) {
    OrvComPtr<ResultCallback> answer;
    LONG unused = 0;  // an asynchronous call leaves it alone
    HRESULT hr = Ask("GetNumberOfEvents",
                     [&](OrvInParams* in) { return log_->GetNumberOfEvents(in, &unused); }, &answer);
    if (FAILED(hr)) return hr;
    hr = log_->UnpackNumberOfEvents(answer->Data(), count);
    return FAILED(hr) ? Fail("UnpackNumberOfEvents", hr) : hr;
}

HRESULT ComEventSource::BufferSize(LONG* size) {
    OrvComPtr<ResultCallback> answer;
    LONG unused = 0;
    HRESULT hr = Ask("GetLogBufferSize",
                     [&](OrvInParams* in) { return log_->GetLogBufferSize(in, &unused); }, &answer);
    if (FAILED(hr)) return hr;
    // The buffer-size reply has the form of the count reply.
    hr = log_->UnpackNumberOfEvents(answer->Data(), size);
    return FAILED(hr) ? Fail("UnpackNumberOfEvents", hr) : hr;
}

HRESULT ComEventSource::Clear(bool allLogs) {
    OrvComPtr<ResultCallback> answer;
    if (allLogs) {
        return Ask("ClearAllLogs", [&](OrvInParams* in) { return log_->ClearAllLogs(in); },
                   &answer);
    }
    return Ask("ClearLog", [&](OrvInParams* in) { return log_->ClearLog(in); }, &answer);
}

void ComEventSource::SendBatchRequest(OrvEventLogRetrievalMode mode,
                                      const OrvRetrievalParams& params) {
    AbandonBatchRequest();
    BatchRequest& pending = batchRequest_;
    pending.sent = true;
    pending.unpacked = std::make_shared<UnpackedBatch>();
    pending.unpacked->params = params;
    // In orvlog's process the reply is unpacked where it arrives: the reply
    // text, the whole batch, is not copied first. The unpacking updates its
    // own copy of params (the new mark, the count, the last-batch flag; an
    // empty batch leaves the mark as it was), which becomes the caller's
    // once the answer is received. Out of process the arrival would be a
    // call back into the surrogate from inside its delivery; there the
    // reply is copied and unpacked when it is received.
    ResultCallback::Arrival arrival;
    if (activation_ != Activation::OutOfProcess) {
        arrival = [log = log_, unpacked = pending.unpacked](VARIANT* data) {
            return log->UnpackEnumEvents(data, &unpacked->params, unpacked->enumerator.put());
        };
    }
    OrvRetrievalParams asked = params;
    OrvComPtr<IEnumEvents> none;  // an asynchronous call delivers no enumerator
    pending.hr = Send(
        "GetEnumEvents2",
        [&](OrvInParams* in) { return log_->GetEnumEvents2(in, mode, &asked, none.put()); },
        std::move(arrival), &pending.request);
    if (FAILED(pending.hr)) pending.failure = failure_;
}

void ComEventSource::AbandonBatchRequest() {
    if (batchRequest_.request.callback) batchRequest_.request.callback->GiveUp();
    batchRequest_ = BatchRequest{};
}

HRESULT ComEventSource::ReceiveBatch(OrvRetrievalParams* params, EventBatch* batch) {
    // The records of the batch before go first.
    batch->Reset();
    BatchRequest pending = std::move(batchRequest_);
    batchRequest_ = BatchRequest{};
    if (!pending.sent) return Fail("GetEnumEvents2", E_UNEXPECTED, L"no batch was asked for");
    if (FAILED(pending.hr)) {
        failure_ = pending.failure;
        return pending.hr;
    }
    HRESULT hr = Await(pending.request);
    if (FAILED(hr)) return hr;
    UnpackedBatch& unpacked = *pending.unpacked;
    if (activation_ == Activation::OutOfProcess) {
        const OrvRetrievalParams asked = unpacked.params;
        hr = log_->UnpackEnumEvents(pending.request.callback->Data(), &unpacked.params,
                                    unpacked.enumerator.put());
        if (SUCCEEDED(hr)) KeepWhatUnpackingLeaves(asked, &unpacked.params);
    } else {
        hr = pending.request.callback->ArrivalResult();
    }
    if (FAILED(hr)) return Fail("UnpackEnumEvents", hr);
    *params = unpacked.params;
    OrvComPtr<IEnumEvents> enumerator = std::move(unpacked.enumerator);

    // In the component's own process the batch's records are read where
    // they stand, as long as their enumerator lives: nothing of them is
    // copied. An enumerator in another process hands out copies only.
    OrvComPtr<IOrvEnumInternal> inPlace;
    if (SUCCEEDED(enumerator.As(IID_IOrvEnumInternal, &inPlace))) {
        ULONG count = 0;
        OrvElogMsg* first = nullptr;
        hr = inPlace->GetElems(&count, &first);
        if (FAILED(hr)) return Fail("IOrvEnumInternal::GetElems", hr, L"");
        batch->Lend(OrvComPtr<IUnknown>(enumerator.get()), first, first ? count : 0);
        return S_OK;
    }

    // The copies of the batch before are overwritten rather than freed, so
    // that their storage serves again; on a failure the batch is what was
    // read of it.
    std::vector<LogEvent>& copies = batch->Copies();
    std::size_t used = 0;
    struct ViewWhatWasRead {
        EventBatch* batch;
        const std::size_t& used;
        ~ViewWhatWasRead() { batch->ViewCopies(used); }
    } view{batch, used};
    ReceivedRecords records(kRecordsPerFetch);
    while (true) {
        hr = enumerator->RemNext(records.Capacity(), records.Buffer(), records.PutFetched());
        // The enumerator keeps no error text; the accessor's would describe
        // an older failure.
        if (FAILED(hr)) return Fail("IEnumEvents::RemNext", hr, L"");
        for (ULONG i = 0; i < records.Fetched(); ++i, ++used) {
            if (used == copies.size()) copies.emplace_back();
            CopyEventInto(records[i], &copies[used]);
        }
        if (hr == S_FALSE || records.Fetched() == 0) return S_OK;
    }
}

HRESULT ComEventSource::Subscribe(std::shared_ptr<Wakeup> wakeup, ULONG* cookie) {
    OrvComPtr<EventSink> sink = EventSink::Create(std::move(wakeup));
    if (!sink) return Fail("Subscribe", E_OUTOFMEMORY, L"out of memory");

    // Synchronous, so that the cookie is there when the call returns; the
    // helper takes its own reference on the sink.
    OrvInParams in = SynchronousParams();
    OrvEventParams subscription = {};
    subscription.riid = const_cast<GUID*>(&IID_IOrvEventSink);
    subscription.pSink = sink.get();
    subscription.subscriptionType = NewEventAllLogs;
    subscription.containData = data;
    const HRESULT hr = subscribe_->Subscribe(&in, &subscription, cookie);
    return FAILED(hr) ? Fail("Subscribe", hr) : hr;
}

HRESULT ComEventSource::Unsubscribe(ULONG cookie) {
    OrvInParams in = SynchronousParams();
    const HRESULT hr = subscribe_->Unsubscribe(&in, cookie);
    return FAILED(hr) ? Fail("Unsubscribe", hr) : hr;
}

}  // namespace orvlog
