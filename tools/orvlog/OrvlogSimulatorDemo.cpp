/*
 * Runs the controller simulator's event generator: Start obtains the control interface from the
 * connection component and keeps it in control_, Stop ends the generator and lets the interface
 * go.
 */
#include "tools/orvlog/OrvlogSimulatorDemo.h"

#include "connection/OrvConnection.h"

namespace orvlog {

HRESULT SimulatedEvents::Start(const std::wstring& logUrl, ULONG eventsPerSecond,
                               Failure* failure) {
    OrvComPtr<IOrvHelperFactory> connection;
    HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvHelperFactory, connection.put_void());
    // A component other than the simulator fails here, as it lacks this interface.
    if (SUCCEEDED(hr)) hr = connection.As(IID_IOrvSimControl, &control_);
    if (FAILED(hr)) {
        *failure = Failure{"--simulate", hr,
                           L"the connection component is not the controller simulator"};
        return hr;
    }
    url_ = OrvBstr::Copy(logUrl.c_str(), static_cast<UINT>(logUrl.size()));
    hr = url_ ? control_->StartGenerator(url_.get(), eventsPerSecond) : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        // Left empty, so that Stop does nothing after a failed start.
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
