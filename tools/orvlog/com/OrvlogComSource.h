// The event log through the OrvEventLog component, written only against the
// public contract: CoCreateInstance(CLSID_OrvEventLog), IOrvEventLog,
// IOrvSubscribe and IOrvHelperBase. Requests go out asynchronously with the
// --timeout in the in-params; each waits for its answer and unpacks it with
// the component's own unpack operation.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/com/OrvlogResultCallback.h"
#include "tools/orvlog/commands/OrvlogEventSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orvlog {

class ComEventSource final : public EventSource {
public:
    // Creates an accessor and binds it to url. On failure *failure says why.
    // A request waiting for its answer gives up when stop (may be null)
    // asks orvlog to stop.
    static HRESULT Open(const std::wstring& url, ULONG timeoutMs, Activation activation,
                        const Wakeup* stop, std::unique_ptr<ComEventSource>* source,
                        Failure* failure);
    // What orvlog should tell its user about the binding: that it fell
    // back to the DLL surrogate, and why. Empty when there is nothing to say.
    const std::wstring& ActivationNotice() const { return activationNotice_; }
    // Where the component runs: in orvlog's process or in the DLL surrogate.
    Activation CurrentActivation() const { return activation_; }

    HRESULT CountEvents(LONG* count) override;
    HRESULT BufferSize(LONG* size) override;
    HRESULT Clear(bool allLogs) override;
    ~ComEventSource() override { AbandonBatchRequest(); }
    void SendBatchRequest(OrvEventLogRetrievalMode mode,
                          const OrvRetrievalParams& params) override;
    HRESULT ReceiveBatch(OrvRetrievalParams* params, EventBatch* batch) override;
    void AbandonBatchRequest() override;
    HRESULT Subscribe(std::shared_ptr<Wakeup> wakeup, ULONG* cookie) override;
    HRESULT Unsubscribe(ULONG cookie) override;
    HRESULT Rebind() override;
    const Failure& LastFailure() const override { return failure_; }

private:
    struct Binding {
        OrvComPtr<IOrvEventLog> log;
        OrvComPtr<IOrvSubscribe> subscribe;
        OrvComPtr<IOrvHelperBase> errors;
    };
    ComEventSource(std::wstring url, ULONG timeoutMs, Activation activation, const Wakeup* stop)
        : url_(std::move(url)), timeoutMs_(timeoutMs), activation_(activation), stop_(stop) {}
    static HRESULT Bind(const std::wstring& url, DWORD context, Binding* binding,
                        Failure* failure);

    // One asynchronous request on its way: its answer's receiver, and until
    // when it is waited for.
    struct Request {
        const char* operation = "";
        OrvComPtr<ResultCallback> callback;
        std::chrono::steady_clock::time_point deadline;
    };
    // What the unpacking of a batch where it arrives leaves: the params as
    // the component updates them, and the enumerator of the records.
    struct UnpackedBatch {
        OrvRetrievalParams params = {};
        OrvComPtr<IEnumEvents> enumerator;
    };
    // The batch request sent and not yet received.
    struct BatchRequest {
        bool sent = false;
        HRESULT hr = S_OK;  // a failure to send it, with failure
        Failure failure;
        Request request;
        std::shared_ptr<UnpackedBatch> unpacked;
    };

    // Sends one asynchronous request (request gets the in-params); fails
    // with the component's error text when the call fails. arrival (may be
    // empty) takes a successful answer where it arrives.
    HRESULT Send(const char* operation, const std::function<HRESULT(OrvInParams*)>& request,
                 ResultCallback::Arrival arrival, Request* sent);
    // Waits for the answer of a request sent; fails with the reply's text
    // when the controller refuses, and when no answer comes in time or
    // orvlog is asked to stop.
    HRESULT Await(const Request& request);
    // Send, then Await.
    HRESULT Ask(const char* operation, const std::function<HRESULT(OrvInParams*)>& request,
                OrvComPtr<ResultCallback>* answer, ResultCallback::Arrival arrival = {});
    // Records a failure that the accessor detected: its error text says why.
    HRESULT Fail(const char* operation, HRESULT hr);
    HRESULT Fail(const char* operation, HRESULT hr, std::wstring text);
    OrvInParams SynchronousParams() const;

    std::wstring url_;
    ULONG timeoutMs_;
    Activation activation_;
    std::wstring activationNotice_;
    const Wakeup* stop_;
    OrvComPtr<IOrvEventLog> log_;
    OrvComPtr<IOrvSubscribe> subscribe_;
    OrvComPtr<IOrvHelperBase> errors_;
    ULONG nextCallId_ = 1;
    BatchRequest batchRequest_;
    Failure failure_;
};

// The accessor's error text (IOrvHelperBase::GetLastErrorInfo).
std::wstring ErrorTextOf(IOrvHelperBase* errors);

}  // namespace orvlog
