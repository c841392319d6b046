#include "tools/orvlog/OrvlogInProcessServers.h"

#include "framework/OrvHolders.h"
#include "module/OrvEventLog.h"
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"
#include "simulator/OrvControllerSimRegistration.h"

namespace orvlog {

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
    // As at process detach: the cached class factory goes.
    if (moduleStarted_) OrvEventLogModuleStop();
    moduleStarted_ = false;
}

}  // namespace orvlog
