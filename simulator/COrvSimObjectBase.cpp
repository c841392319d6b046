/*
 * Gives the simulator's objects their control methods: posting events, sizing logs, injecting
 * faults, running generators and waiting for idle. A method parses its URL where it has one,
 * checks its arguments and hands the work to the core. That core is shared, so a fault or delay
 * set through one object affects requests made through another. The last error text, in contrast,
 * belongs to the object whose method failed.
 */
#include "simulator/COrvSimObjectBase.h"

#include "simulator/OrvSimGenerator.h"
#include "simulator/OrvSimText.h"
#include "simulator/OrvSimUrl.h"

using orvsim::Quoted;
using orvsim::ViewOf;

namespace {

// The log that a control method names.
HRESULT ParseLogUrl(const wchar_t* method, BSTR url, orvsim::ParsedUrl* parsed,
                    std::wstring* why) {
    // A logs root parses well but names no single log, so it is refused here, before a caller uses
    // parsed->log. The method name goes into the text to show which call was wrong.
    const HRESULT hr = orvsim::ParseUrl(ViewOf(url), parsed, why);
    if (FAILED(hr)) return hr;
    if (parsed->IsLogsRoot()) {
        *why = std::wstring(L"OrvControllerSim: ") + method +
               L" needs the URL of one log, not the logs root " + Quoted(ViewOf(url));
        return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace

// Returns hr unchanged, so a method can record its text and leave in one statement.
HRESULT COrvSimObjectBase::Fail(HRESULT hr, std::wstring text) {
    errors_.Set(std::move(text));
    return hr;
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::GetLastErrorInfo(BSTR* pErrorText) {
    if (!pErrorText) return E_POINTER;
    *pErrorText = nullptr;
    return orvsim::Guarded([&] {
        std::wstring text;
        // S_OK with a null text means that no error is recorded.
        if (!errors_.Get(&text)) return S_OK;
        *pErrorText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // SysAllocStringLen gives a non-null BSTR even for an empty text, so null here means lack
        // of memory. The caller owns the BSTR and frees it with SysFreeString.
        return *pErrorText ? S_OK : E_OUTOFMEMORY;
    });
}

// The event is built completely before Post, so one bad argument means that nothing is posted.
HRESULT STDMETHODCALLTYPE COrvSimObjectBase::PostEvent(BSTR logUrl, OrvElogType type,
                                                       ULONG domain, ULONG number,
                                                       ULONG timeStamp, ULONG cArgs,
                                                       VARIANT* args, ULONG* pSequenceNumber) {
    return Run([&] {
        std::wstring why;
        orvsim::ParsedUrl target;
        HRESULT hr = ParseLogUrl(L"PostEvent", logUrl, &target, &why);
        if (FAILED(hr)) return Fail(hr, why);
        if (cArgs > orvsim::kMaxArguments) {
            return Fail(E_INVALIDARG, L"OrvControllerSim: " + orvsim::Decimal(cArgs) +
                                          L" arguments, a record text carries at most 5");
        }
        // A null array is fine as long as cArgs is 0.
        if (cArgs && !args) {
            return Fail(E_POINTER, L"OrvControllerSim: PostEvent was given " +
                                       orvsim::Decimal(cArgs) + L" arguments without an array");
        }
        orvsim::Event event;
        event.type = type;
        event.domain = domain;
        event.number = number;
        event.timeStamp = timeStamp;
        for (ULONG i = 0; i < cArgs; ++i) {
            // The type must match exactly: a VT_I2 or a by-reference VARIANT is refused, not
            // converted. The text counts from 1, so a bad args[2] is reported as argument 3.
            const VARIANT& arg = args[i];
            if (arg.vt == VT_R4) {
                event.arguments.push_back(orvsim::Argument::Float(arg.fltVal));
            } else if (arg.vt == VT_I4) {
                event.arguments.push_back(orvsim::Argument::Long(arg.lVal));
            } else if (arg.vt == VT_BSTR) {
                // The characters are copied, so the event does not hold on to the caller's BSTR.
                event.arguments.push_back(orvsim::Argument::String(std::wstring(ViewOf(arg.bstrVal))));
            } else {
                return Fail(E_INVALIDARG, L"OrvControllerSim: argument " + orvsim::Decimal(i + 1) +
                                              L" is a VARIANT of type " +
                                              orvsim::Decimal(arg.vt) +
                                              L"; VT_R4, VT_I4 and VT_BSTR are taken");
            }
        }
        hr = core().Post(target.controller, target.log, event, pSequenceNumber, &why);
        return FAILED(hr) ? Fail(hr, why) : S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::SetCapacity(BSTR logUrl, ULONG capacity) {
    return Run([&] {
        std::wstring why;
        orvsim::ParsedUrl target;
        HRESULT hr = ParseLogUrl(L"SetCapacity", logUrl, &target, &why);
        // The capacity is not checked here; if the core refuses it, its reason comes back in why.
        if (SUCCEEDED(hr)) hr = core().SetCapacity(target.controller, target.log, capacity, &why);
        return FAILED(hr) ? Fail(hr, why) : S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::GetLogState(BSTR logUrl, ULONG* pCount,
                                                         ULONG* pCapacity, ULONG* pOldestSequence,
                                                         ULONG* pNextSequence) {
    return Run([&] {
        std::wstring why;
        orvsim::ParsedUrl target;
        const HRESULT hr = ParseLogUrl(L"GetLogState", logUrl, &target, &why);
        if (FAILED(hr)) return Fail(hr, why);
        // The four numbers come from a single StateOf call. The caller may pass null for those it
        // does not want.
        const orvsim::LogState state = core().StateOf(target.controller, target.log);
        if (pCount) *pCount = state.count;
        if (pCapacity) *pCapacity = state.capacity;
        if (pOldestSequence) *pOldestSequence = state.oldest;
        if (pNextSequence) *pNextSequence = state.next;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::InjectFault(BSTR url, BSTR item, OrvSimFaultKind kind,
                                                         HRESULT hr, BSTR text, ULONG count) {
    return Run([&] {
        orvsim::Fault fault;
        std::wstring why;
        // An empty URL leaves the fault without a controller name and anyController as Fault
        // starts out.
        if (!ViewOf(url).empty()) {
            const HRESULT parsed = orvsim::ParseControllerOf(ViewOf(url), &fault.controller, &why);
            if (FAILED(parsed)) return Fail(parsed, why);
            fault.anyController = false;
        }
        fault.item.assign(ViewOf(item));
        // The item must equal the one a request passes to TakeFault, for example ChangeCount for
        // subscribing or CreateHelper for the factory.
        if (!orvsim::IsFaultItem(fault.item)) {
            return Fail(E_INVALIDARG, L"OrvControllerSim: no fault can be injected for " +
                                          Quoted(fault.item) + L"; the items are " +
                                          orvsim::kFaultItemList);
        }
        // An enum parameter can carry any number a client passes, so the kind is checked against
        // the three known ones.
        if (kind != OrvSimFault_MethodFails && kind != OrvSimFault_ReplyFails &&
            kind != OrvSimFault_MalformedReply) {
            return Fail(E_INVALIDARG, L"OrvControllerSim: unknown fault kind " +
                                          orvsim::SignedDecimal(LONG(kind)));
        }
        // The request methods return this HRESULT as their own result. With a success code the
        // client would take a call that did nothing for a completed one.
        if (kind == OrvSimFault_MethodFails && SUCCEEDED(hr)) {
            return Fail(E_INVALIDARG,
                        L"OrvControllerSim: a failing method needs a negative HRESULT");
        }
        fault.kind = kind;
        // A malformed reply claims success and is wrong in its text, so the caller's hr is ignored
        // for this kind.
        fault.hr = kind == OrvSimFault_MalformedReply ? S_OK : hr;
        // Keeps a null text, meaning no text at all, apart from an empty one.
        fault.hasText = text != nullptr;
        fault.text.assign(ViewOf(text));
        fault.remaining = count;
        core().InjectFault(std::move(fault));
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::ClearFaults() {
    return Run([&] {
        core().ClearFaults();
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::SetAsyncDelay(ULONG milliseconds) {
    // Submit reads the delay as it queues a job, so jobs already queued keep the delay they had.
    core().SetAsyncDelay(milliseconds);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::StartGenerator(BSTR logUrl, ULONG eventsPerSecond) {
    return Run([&] {
        std::wstring why;
        orvsim::ParsedUrl target;
        HRESULT hr = ParseLogUrl(L"StartGenerator", logUrl, &target, &why);
        if (FAILED(hr)) return Fail(hr, why);
        // 0 is not a way to stop a generator; StopGenerator is.
        if (eventsPerSecond < 1 || eventsPerSecond > orvsim::kMaxGeneratorRate) {
            return Fail(E_INVALIDARG, L"OrvControllerSim: a generator posts 1 .. 10000 events per "
                                      L"second, not " + orvsim::Decimal(eventsPerSecond));
        }
        // A log that the generator itself created would get the generator
        // of the settings, at their rate in place of this one.
        core().TouchLog(target.controller, target.log);
        hr = core().Generators().Start(target.controller, target.log, eventsPerSecond);
        if (FAILED(hr)) return Fail(hr, L"OrvControllerSim: the generator could not be started");
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::StopGenerator(BSTR logUrl) {
    return Run([&] {
        // An empty URL means every generator, and the result is S_OK whether or not one was
        // running.
        if (ViewOf(logUrl).empty()) {
            core().Generators().StopEvery();
            return S_OK;
        }
        std::wstring why;
        orvsim::ParsedUrl target;
        const HRESULT hr = ParseLogUrl(L"StopGenerator", logUrl, &target, &why);
        if (FAILED(hr)) return Fail(hr, why);
        // S_FALSE passes SUCCEEDED, so a caller who needs to know the outcome must compare with
        // S_OK.
        return core().Generators().StopOne(target.controller, target.log) ? S_OK : S_FALSE;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimObjectBase::WaitUntilIdle(ULONG timeoutMs) {
    return Run([&] {
        // Running out of time is no error: it gives S_FALSE, which SUCCEEDED accepts, and records
        // no text.
        return core().WaitUntilIdle(std::chrono::milliseconds(timeoutMs)) ? S_OK : S_FALSE;
    });
}
