/*
 * Answers client requests for one simulated controller. ForController finds or makes the helper in
 * a table that the simulator's core shares between callers, and FinalRelease takes it out again.
 * The three request methods follow one path: reset the reply record, check settings and
 * parameters, take an injected fault if there is one, then fill the record at once or queue a job
 * that calls the client back. A call that fails as a method returns the error and puts it in the
 * record too; a refusal by the controller travels in the record while the method returns S_OK.
 */
#include "simulator/COrvSimHelper.h"

#include "connection/OrvReplyRecord.h"

#include "framework/CComObject.h"
#include "simulator/OrvSimRequest.h"
#include "simulator/OrvSimText.h"
#include "simulator/OrvSimUrl.h"

#include <chrono>
#include <thread>

using orvsim::Quoted;
using orvsim::Reply;
using orvsim::ViewOf;

namespace {

// The caller's record may hold anything: nothing in it is freed.
void ResetReply(OrvOutParams* pOut, const OrvInParams* rip) {
    // A null rip is allowed here and gives a userDef of 0.
    OrvInitReply(pOut, rip ? rip->userDef : 0);
}

// What an injected reply fault answers in place of the real reply.
Reply FaultReply(const orvsim::Fault& fault) {
    // The fault's fields are copied, so the reply stays good after the fault it came from is gone.
    Reply reply;
    reply.hr = fault.hr;
    reply.hasText = fault.hasText;
    reply.text = fault.text;
    return reply;
}

}  // namespace

// A plain AddRef could revive a helper whose count is already 0 and whose FinalRelease is under
// way. The first exchange swaps 0 for 0, which just reads the count. After that the count is
// raised only if nobody changed it meanwhile: with 2 read and 3 found, the loop tries again from 3
// to 4; with 0 found it ends and the caller must make a new helper.
bool COrvSimHelper::TryAddRef() {
    LONG count = InterlockedCompareExchange(&m_dwRef, 0, 0);
    while (count > 0) {
        const LONG seen = InterlockedCompareExchange(&m_dwRef, count + 1, count);
        if (seen == count) return true;
        count = seen;
    }
    return false;
}

HRESULT COrvSimHelper::ForController(const std::shared_ptr<orvsim::Simulator>& simulator,
                                     const std::wstring& controller, REFIID iid, void** ppv) {
    orvsim::Core& core = simulator->core();
    // Declared outside the locked block so that its reference is dropped after the lock is
    // released. FinalRelease takes the same lock, so dropping the last reference inside the block
    // would lock it twice on one thread.
    OrvComPtr<IOrvHelper> helper;
    {
        // Held from the lookup to the insertion, so two callers asking for the same controller
        // can't both make a helper.
        std::lock_guard<std::mutex> lock(core.HelpersLock());
        auto& helpers = core.Helpers();
        auto found = helpers.find(controller);
        if (found != helpers.end() && found->second->TryAddRef()) {
            // Attach takes over the reference that TryAddRef has just added; a plain assignment
            // would add a second one and the helper would never end.
            helper = OrvComPtr<IOrvHelper>::Attach(found->second);
        } else {
            CComObject<COrvSimHelper>* created = nullptr;
            const HRESULT hr = CComObject<COrvSimHelper>::CreateInstance(&created);
            if (FAILED(hr)) return hr;
            helper = created;  // the first reference
            // The helper gets its simulator, name and owner id before it enters the table, still
            // under the lock, so a caller who finds it there finds it complete.
            created->AttachSimulator(simulator);
            created->controller_ = controller;
            created->ownerId_ = core.NewOwnerId();
            helpers[controller] = created;  // replaces one on its way out
        }
    }
    // The caller gets a reference of its own from QueryInterface, and the local one goes on
    // return. If a new helper does not offer iid, that local reference was its last: FinalRelease
    // runs and removes it from the table.
    return helper->QueryInterface(iid, ppv);
}

// The table holds no reference to the helper, so the entry has to go before the object does.
void COrvSimHelper::FinalRelease() {
    // Without a simulator the helper never reached the table and has no subscriptions to end.
    if (!simulator()) return;
    orvsim::Core& core = this->core();
    {
        std::lock_guard<std::mutex> lock(core.HelpersLock());
        auto found = core.Helpers().find(controller_);
        // Between the count reaching 0 and this lock, ForController may have put a new helper
        // under the same name. The comparison with this leaves that entry alone.
        if (found != core.Helpers().end() && found->second == this) core.Helpers().erase(found);
    }
    // Ends what was subscribed under this helper's owner id. A successor for the same controller
    // has a different id, so its subscriptions stay.
    core.Subscriptions().EndAll(ownerId_);
}

// The record receives just the HRESULT; the text is kept for GetLastErrorInfo. The return value is
// hr, so a caller can record and return in one statement.
HRESULT COrvSimHelper::FailReply(OrvOutParams* pOut, HRESULT hr, std::wstring text) {
    if (pOut) pOut->hr = hr;
    return Fail(hr, std::move(text));
}

HRESULT COrvSimHelper::CheckController(const std::wstring& controller, BSTR url,
                                       std::wstring* why) const {
    // An exact comparison of the two strings, case included.
    if (controller == controller_) return S_OK;
    *why = L"OrvControllerSim: URL " + Quoted(ViewOf(url)) + L" names controller " +
           Quoted(controller) + L"; this helper serves " + Quoted(controller_);
    return E_INVALIDARG;
}

// rip must not be null; the request methods come here only when OrvIsSynchronous(rip) is false.
HRESULT COrvSimHelper::CallbackOf(OrvInParams* rip, OrvComPtr<IOrvEventCallback>* callback,
                                  std::wstring* why) const {
    if (!rip->pCallback) {
        *why = L"OrvControllerSim: an asynchronous request needs a callback in rip->pCallback";
        return E_INVALIDARG;
    }
    // The null test must come first, since IsEqualIID reads through the reference.
    if (!rip->riid || !IsEqualIID(*rip->riid, IID_IOrvEventCallback)) {
        *why = L"OrvControllerSim: rip->riid must name IOrvEventCallback";
        return E_INVALIDARG;
    }
    const HRESULT hr = rip->pCallback->QueryInterface(IID_IOrvEventCallback, callback->put_void());
    // A callback that reports success but hands out no pointer is refused as well, with
    // E_NOINTERFACE, so S_OK here means a usable callback.
    if (FAILED(hr) || !*callback) {
        *why = L"OrvControllerSim: the callback does not offer IOrvEventCallback";
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    return S_OK;
}

// Copies what it needs from rip into the job, so the job does not depend on the caller's record.
// On failure it just fills why; the caller passes that on to FailReply.
HRESULT COrvSimHelper::Submit(OrvInParams* rip, OrvComPtr<IOrvEventCallback> callback,
                              std::function<Reply()> answer, std::wstring* why, ULONG delayMs) {
    auto job = std::make_shared<orvsim::Job>();
    // Keeps the simulator, and with it the core, alive until the job is done, even if the client
    // releases this helper first. Execute's answer relies on this, as it captures a bare pointer
    // to the core.
    job->keepAlive = simulator();
    job->callback = std::move(callback);
    job->userDef = rip->userDef;
    job->timeOutMs = rip->timeOut;
    job->answer = std::move(answer);
    const HRESULT hr = core().Async().Submit(std::move(job), delayMs ? delayMs : core().AsyncDelay());
    if (FAILED(hr)) *why = L"OrvControllerSim: the asynchronous request could not be queued";
    return hr;
}

HRESULT STDMETHODCALLTYPE COrvSimHelper::Execute(OrvInParams* rip, OrvOutParams* pOut, BSTR verb,
                                                 BSTR url, BSTR item, BSTR args) {
    return Run([&] {
        if (!pOut) return Fail(E_POINTER, L"OrvControllerSim: Execute needs a reply record");
        ResetReply(pOut, rip);
        std::wstring why;
        // hr runs through the checks below: the first failure skips the later ones and leaves its
        // text in why.
        HRESULT hr = core().RefusedSettings(&why);
        if (FAILED(hr)) return FailReply(pOut, hr, why);
        orvsim::Request request;
        hr = orvsim::ParseRequest(ViewOf(verb), ViewOf(url), ViewOf(item), ViewOf(args), &request, &why);
        if (SUCCEEDED(hr)) hr = CheckController(request.controller, url, &why);
        OrvComPtr<IOrvEventCallback> callback;
        if (SUCCEEDED(hr) && !OrvIsSynchronous(rip)) hr = CallbackOf(rip, &callback, &why);
        if (FAILED(hr)) return FailReply(pOut, hr, why);

        // Taken after the checks, so a malformed request does not use up a fault. The optional
        // stays a local because fault points into it.
        std::optional<orvsim::Fault> taken = core().TakeFault(controller_, request.item);
        // A slow controller gives the real answer, late.
        const ULONG delayMs = taken ? taken->slowMs : 0;
        // A fault with a delay counts as no fault from here on. With slowMs 200, fault is null and
        // the real answer comes 200 ms late; with slowMs 0, delayMs is 0 and the fault itself
        // decides the answer.
        const orvsim::Fault* fault = taken && !delayMs ? &*taken : nullptr;
        if (fault && fault->kind == OrvSimFault_MethodFails) {
            return FailReply(pOut, fault->hr, fault->text);
        }
        if (OrvIsSynchronous(rip)) {
            // Blocks the caller's thread. The answer is worked out after the wait, so it shows the
            // log as it is then.
            if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            hr = orvsim::FillReply(pOut, fault ? FaultReply(*fault) : core().Answer(request));
            return FAILED(hr) ? FailReply(pOut, hr, L"OrvControllerSim: out of memory") : S_OK;
        }
        std::function<Reply()> answer;
        if (fault) {
            answer = [reply = FaultReply(*fault)] { return reply; };
        } else {
            // The job holds the simulator until it is answered.
            orvsim::Core* core = &this->core();
            // The request is moved into the job and answered when the job runs, so events posted
            // in the meantime can count.
            answer = [core, request = std::move(request)] { return core->Answer(request); };
        }
        hr = Submit(rip, std::move(callback), std::move(answer), &why, delayMs);
        return FAILED(hr) ? FailReply(pOut, hr, why) : S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimHelper::ExecuteSubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                          OrvEventParams* pRep, BSTR url,
                                                          BSTR item, BSTR args, ULONG* cookie) {
    return Run([&] {
        if (!pOut) return Fail(E_POINTER, L"OrvControllerSim: ExecuteSubscribe needs a reply record");
        ResetReply(pOut, prin);
        std::wstring why;
        HRESULT hr = core().RefusedSettings(&why);
        if (FAILED(hr)) return FailReply(pOut, hr, why);
        std::wstring controller;
        hr = orvsim::ParseSubscription(ViewOf(url), ViewOf(item), ViewOf(args), &controller, &why);
        if (SUCCEEDED(hr)) hr = CheckController(controller, url, &why);
        if (FAILED(hr)) return FailReply(pOut, hr, why);
        if (!cookie) {
            return FailReply(pOut, E_POINTER, L"OrvControllerSim: ExecuteSubscribe needs a cookie pointer");
        }
        if (!pRep) {
            return FailReply(pOut, E_INVALIDARG,
                             L"OrvControllerSim: ExecuteSubscribe needs the subscription record pRep");
        }
        if (!pRep->riid || !IsEqualIID(*pRep->riid, IID_IOrvEventSink)) {
            return FailReply(pOut, E_INVALIDARG, L"OrvControllerSim: pRep->riid must name IOrvEventSink");
        }
        // All parameter checks stand before TakeFault and Subscribe, so a refused call neither
        // uses up a fault nor leaves a subscription behind.
        if (pRep->subscriptionType != NewEventAllLogs) {
            return FailReply(pOut, E_INVALIDARG,
                             L"OrvControllerSim: subscription type " +
                                 orvsim::Decimal(pRep->subscriptionType) +
                                 L" is not supported; NewEventAllLogs (0) is");
        }
        if (!pRep->pSink) {
            return FailReply(pOut, E_INVALIDARG, L"OrvControllerSim: pRep->pSink is null");
        }
        OrvComPtr<IOrvEventSink> sink;
        hr = pRep->pSink->QueryInterface(IID_IOrvEventSink, sink.put_void());
        if (FAILED(hr) || !sink) {
            return FailReply(pOut, FAILED(hr) ? hr : E_NOINTERFACE,
                             L"OrvControllerSim: the sink does not offer IOrvEventSink");
        }
        OrvComPtr<IOrvEventCallback> callback;
        if (!OrvIsSynchronous(prin)) {
            hr = CallbackOf(prin, &callback, &why);
            if (FAILED(hr)) return FailReply(pOut, hr, why);
        }

        // Faults for subscribing are filed under the item ChangeCount, not under this method's
        // name.
        const std::optional<orvsim::Fault> fault = core().TakeFault(controller_, L"ChangeCount");
        if (fault && fault->kind == OrvSimFault_MethodFails) {
            return FailReply(pOut, fault->hr, fault->text);
        }
        // A malformed-reply fault set by InjectFault carries S_OK, so it passes the test below and
        // the subscription is made although its reply is odd.
        Reply reply = fault ? FaultReply(*fault) : Reply();
        // A controller that refuses the subscription makes none.
        if (SUCCEEDED(reply.hr)) {
            core().TouchController(controller_);
            // Made in the caller's thread even for an asynchronous call; just the reply is queued.
            // Events can therefore reach the sink before the callback does.
            hr = core().Subscriptions().Subscribe(ownerId_, controller_, std::move(sink),
                                                  pRep->userDef, pRep->pollTime, cookie);
            if (FAILED(hr)) {
                return FailReply(pOut, hr, L"OrvControllerSim: the subscription could not be made");
            }
        }
        if (OrvIsSynchronous(prin)) {
            hr = orvsim::FillReply(pOut, reply);
            return FAILED(hr) ? FailReply(pOut, hr, L"OrvControllerSim: out of memory") : S_OK;
        }
        hr = Submit(prin, std::move(callback), [reply] { return reply; }, &why);
        return FAILED(hr) ? FailReply(pOut, hr, why) : S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimHelper::ExecuteUnsubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                            ULONG dw) {
    return Run([&] {
        if (!pOut) return Fail(E_POINTER, L"OrvControllerSim: ExecuteUnsubscribe needs a reply record");
        ResetReply(pOut, prin);
        std::wstring why;
        const HRESULT refused = core().RefusedSettings(&why);
        if (FAILED(refused)) return FailReply(pOut, refused, why);
        OrvComPtr<IOrvEventCallback> callback;
        if (!OrvIsSynchronous(prin)) {
            const HRESULT hr = CallbackOf(prin, &callback, &why);
            if (FAILED(hr)) return FailReply(pOut, hr, why);
        }
        const std::optional<orvsim::Fault> fault =
            core().TakeFault(controller_, L"ExecuteUnsubscribe");
        if (fault && fault->kind == OrvSimFault_MethodFails) {
            return FailReply(pOut, fault->hr, fault->text);
        }
        Reply reply = fault ? FaultReply(*fault) : Reply();
        // The order matters: when the reply is to fail, Unsubscribe is not called and the
        // subscription lives on. The owner id goes along with the cookie, so a helper asks for its
        // own subscriptions.
        if (SUCCEEDED(reply.hr) && !core().Subscriptions().Unsubscribe(ownerId_, dw)) {
            return FailReply(pOut, E_INVALIDARG,
                             L"OrvControllerSim: no subscription with cookie " + orvsim::Decimal(dw) +
                                 L" on controller " + Quoted(controller_));
        }
        if (OrvIsSynchronous(prin)) {
            const HRESULT hr = orvsim::FillReply(pOut, reply);
            return FAILED(hr) ? FailReply(pOut, hr, L"OrvControllerSim: out of memory") : S_OK;
        }
        // No delay is given, so the simulator's answer delay applies. The reply is captured by
        // value because the local one ends with this call.
        const HRESULT hr = Submit(prin, std::move(callback), [reply] { return reply; }, &why);
        return FAILED(hr) ? FailReply(pOut, hr, why) : S_OK;
    });
}
