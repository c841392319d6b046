#include "tools/orvlog/com/OrvlogInProcessServers.h"

#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"
#include "simulator/OrvControllerSimRegistration.h"

namespace orvlog {

namespace {
// Letting go after the last object takes the threads a moment; an answer
// that is still on its way is not waited for (see Revoke).
constexpr int kUnloadWaitMs = 100;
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

bool InProcessServers::Revoke() {
    if (simulatorRegistered_) OrvRevokeControllerSim(simulatorCookie_);
    simulatorRegistered_ = false;
    if (accessorRegistered_) CoRevokeClassObject(accessorCookie_);
    accessorRegistered_ = false;
    if (!moduleStarted_) return true;
    // The simulator's worker threads may still be letting go of its state
    // after the last object went. On Windows no DLL is unloaded while its
    // DllCanUnloadNow says S_FALSE; here the process would run its static
    // destructors under those threads, so it waits for them the same way.
    // Natively one module object counts the locks of both servers.
    // A request that orvlog stopped waiting for (Ctrl-C, its own time-out)
    // may keep them for as long as the controller takes; then the caller
    // ends the process as ExitProcess does on Windows, threads and all.
    for (int waited = 0; DllCanUnloadNow() != S_OK; waited += kUnloadPollMs) {
        if (waited >= kUnloadWaitMs) return false;
        Sleep(kUnloadPollMs);
    }
    // As at process detach: the cached class factory goes.
    OrvEventLogModuleStop();
    moduleStarted_ = false;
    return true;
}

}  // namespace orvlog
