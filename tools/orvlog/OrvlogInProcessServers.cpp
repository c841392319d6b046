#include "tools/orvlog/OrvlogInProcessServers.h"

#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"
#include "simulator/OrvControllerSimRegistration.h"

namespace orvlog {

namespace {
constexpr int kUnloadWaitMs = 5000;
constexpr int kUnloadPollMs = 5;
}  // namespace

HRESULT InProcessServers::Register() {
    OrvEventLogModuleStart(nullptr);
    moduleStarted_ = true;

    OrvComPtr<IClassFactory> factory;
    HRESULT hr = DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, factory.put_void());
    if (SUCCEEDED(hr)) {
        hr = CoRegisterClassObject(CLSID_OrvEventLog, factory.get(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &accessorCookie_);
        accessorRegistered_ = SUCCEEDED(hr);
    }
    if (SUCCEEDED(hr)) {
        hr = OrvRegisterControllerSim(&simulatorCookie_);
        simulatorRegistered_ = SUCCEEDED(hr);
    }
    if (FAILED(hr)) Revoke();
    return hr;
}

void InProcessServers::Revoke() {
    if (simulatorRegistered_) OrvRevokeControllerSim(simulatorCookie_);
    simulatorRegistered_ = false;
    if (accessorRegistered_) CoRevokeClassObject(accessorCookie_);
    accessorRegistered_ = false;
    if (!moduleStarted_) return;
    // The simulator's worker threads may still be letting go of its state
    // after the last object went. On Windows no DLL is unloaded while its
    // DllCanUnloadNow says S_FALSE; here the process would run its static
    // destructors under those threads, so it waits for them the same way.
    // Natively one module object counts the locks of both servers.
    for (int waited = 0; DllCanUnloadNow() != S_OK && waited < kUnloadWaitMs;
         waited += kUnloadPollMs) {
        Sleep(kUnloadPollMs);
    }
    // As at process detach: the cached class factory goes.
    OrvEventLogModuleStop();
    moduleStarted_ = false;
}

}  // namespace orvlog
