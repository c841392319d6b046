// The exports of OrvControllerSim.dll: unload check, class factory and
// self-registration (the class key with its in-process server and threading
// model "Both"; there is no type library), machine-wide or per user.
#include "simulator/OrvControllerSimModule.h"
#include "simulator/OrvControllerSimSurrogate.h"

// While a simulator state lives, its threads run code of this module, and
// the state holds the module's lock count: the module may go only after the
// last thread has ended.
STDAPI DllCanUnloadNow(void) { return g_orvControllerSimModule.CanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    const HRESULT hr = g_orvControllerSimModule.GetClassObject(rclsid, riid, ppv);
    if (SUCCEEDED(hr)) OrvControllerSimOfferFromSurrogate();
    return hr;
}

STDAPI DllRegisterServer(void) { return g_orvControllerSimModule.RegisterServer(FALSE); }

STDAPI DllUnregisterServer(void) { return g_orvControllerSimModule.UnregisterServer(FALSE); }

// regsvr32 /n /i:user registers for the current user only, /u /n /i:user
// removes that again; no command line means machine-wide, any other fails
// with E_INVALIDARG and changes nothing.
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
    return g_orvControllerSimModule.InstallServer(bInstall, pszCmdLine, FALSE);
}
