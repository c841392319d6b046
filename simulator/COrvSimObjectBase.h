// What every object of the simulator that a client holds has in common: its
// reference on the simulator, its error text (IOrvBase) and the control
// interface, which steers the simulator whichever object it is asked of.
#pragma once

#include "connection/OrvConnection.h"
#include "simulator/IOrvSimControl.h"
#include "simulator/OrvSimCore.h"
#include "simulator/OrvSimErrorText.h"
#include "simulator/OrvSimGuard.h"

#include <memory>
#include <new>
#include <string>

class COrvSimObjectBase : public IOrvSimControl, public IOrvBase {
public:
    // IOrvBase: the text of the last failure (see OrvSimErrorText.h); a null
    // string when the object has never failed.
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText) override;

    // IOrvSimControl
    HRESULT STDMETHODCALLTYPE PostEvent(BSTR logUrl, OrvElogType type, ULONG domain, ULONG number,
                                        ULONG timeStamp, ULONG cArgs, VARIANT* args,
                                        ULONG* pSequenceNumber) override;
    HRESULT STDMETHODCALLTYPE SetCapacity(BSTR logUrl, ULONG capacity) override;
    HRESULT STDMETHODCALLTYPE GetLogState(BSTR logUrl, ULONG* pCount, ULONG* pCapacity,
                                          ULONG* pOldestSequence, ULONG* pNextSequence) override;
    HRESULT STDMETHODCALLTYPE InjectFault(BSTR url, BSTR item, OrvSimFaultKind kind, HRESULT hr,
                                          BSTR text, ULONG count) override;
    HRESULT STDMETHODCALLTYPE ClearFaults() override;
    HRESULT STDMETHODCALLTYPE SetAsyncDelay(ULONG milliseconds) override;
    HRESULT STDMETHODCALLTYPE StartGenerator(BSTR logUrl, ULONG eventsPerSecond) override;
    HRESULT STDMETHODCALLTYPE StopGenerator(BSTR logUrl) override;
    HRESULT STDMETHODCALLTYPE WaitUntilIdle(ULONG timeoutMs) override;

protected:
    COrvSimObjectBase() = default;
    ~COrvSimObjectBase() = default;

    void AttachSimulator(std::shared_ptr<orvsim::Simulator> simulator) {
        simulator_ = std::move(simulator);
    }
    orvsim::Core& core() { return simulator_->core(); }
    const std::shared_ptr<orvsim::Simulator>& simulator() const { return simulator_; }

    // Records text as the error text and returns hr.
    HRESULT Fail(HRESULT hr, std::wstring text);
    // Runs a method's body; an exception becomes E_OUTOFMEMORY (or
    // E_UNEXPECTED) with its error text.
    template <class Body>
    HRESULT Run(Body&& body);

private:
    std::shared_ptr<orvsim::Simulator> simulator_;
    orvsim::ErrorText errors_;
};

template <class Body>
HRESULT COrvSimObjectBase::Run(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return orvsim::Guarded([&] { return Fail(E_OUTOFMEMORY, L"OrvControllerSim: out of memory"); });
    } catch (...) {
        return orvsim::Guarded(
            [&] { return Fail(E_UNEXPECTED, L"OrvControllerSim: unexpected failure"); });
    }
}
