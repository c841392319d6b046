/*
 * Obtains the simulator's control interface, starts its event generator on one log and later stops
 * it. The activation picks the route: out of process, COM is asked for IOrvSimControl directly; in
 * process, the connection object is created first and then queried for it. Start keeps control_
 * and url_ so that Stop can name the same log.
 */
#include "tools/orvlog/com/OrvlogSimulatorDemo.h"

#include "connection/OrvConnection.h"

namespace orvlog {

HRESULT SimulatedEvents::Start(const std::wstring& logUrl, ULONG eventsPerSecond,
                               Activation activation, Failure* failure) {
    HRESULT hr = S_OK;
    if (activation == Activation::OutOfProcess) {
        // The simulator that the component loaded in the surrogate offers
        // itself from there; a simulator in orvlog's process would post to
        // logs that the component never reads.
        hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_LOCAL_SERVER, IID_IOrvSimControl,
                              control_.put_void());
        if (FAILED(hr)) {
            *failure = Failure{"--simulate", hr,
                               L"the controller simulator beside the component in the DLL "
                               L"surrogate cannot be reached: its control interface needs "
                               L"OrvControllerSimPS.dll, registered for both architectures"};
            return hr;
        }
    } else {
        OrvComPtr<IOrvHelperFactory> connection;
        hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IOrvHelperFactory, connection.put_void());
        if (SUCCEEDED(hr)) hr = connection.As(IID_IOrvSimControl, &control_);
        if (FAILED(hr)) {
            *failure = Failure{"--simulate", hr,
                               L"the connection component is not the controller simulator"};
            return hr;
        }
    }
    url_ = OrvBstr::Copy(logUrl.c_str(), static_cast<UINT>(logUrl.size()));
    // A null url_ means the copy could not be allocated; that takes the same failure path as a
    // generator that would not start.
    hr = url_ ? control_->StartGenerator(url_.get(), eventsPerSecond) : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        // Dropping the control keeps Stop, which the destructor also calls, from stopping a
        // generator that never started.
        control_.reset();
        *failure = Failure{"StartGenerator", hr, L"the simulator's generator did not start"};
    }
    return hr;
}

void SimulatedEvents::Stop() {
    if (control_) control_->StopGenerator(url_.get());
    control_.reset();
}

}  // namespace orvlog
