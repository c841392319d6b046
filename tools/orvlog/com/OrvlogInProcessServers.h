// The native build has no registry and no DLLs: it does here what loading
// OrvEventLog.dll and OrvControllerSim.dll through the registry does on
// Windows. The module is started as at process attach, and both class
// objects are registered with CoRegisterClassObject, so that orvlog's own
// code creates the accessor with CoCreateInstance exactly as on Windows.
#pragma once

#include "platform/OrvPlatform.h"

namespace orvlog {

class InProcessServers {
public:
    InProcessServers() = default;
    InProcessServers(const InProcessServers&) = delete;
    InProcessServers& operator=(const InProcessServers&) = delete;
    ~InProcessServers() { Revoke(); }

    // Call in the apartment that will create the objects.
    HRESULT Register();
    // False when the servers still had work (an answer on its way after
    // orvlog stopped waiting for it) when it gave up waiting for them.
    bool Revoke();

private:
    bool moduleStarted_ = false;
    DWORD accessorCookie_ = 0;
    bool accessorRegistered_ = false;
    DWORD simulatorCookie_ = 0;
    bool simulatorRegistered_ = false;
};

}  // namespace orvlog
