// The module's exports: unload check, class factory, self-registration of
// the reader and the type library, machine-wide or per user.
#include "automation/OrvAutoTypeLib.h"
#include "automation/OrvEventLogAutoModule.h"

// The type information that IDispatch is served from holds no lock on the
// module: it goes when the module may go.
STDAPI DllCanUnloadNow(void) {
    const HRESULT hr = g_orvAutoModule.CanUnloadNow();
    if (hr == S_OK) OrvAutoReleaseTypeLib();
    return hr;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return g_orvAutoModule.GetClassObject(rclsid, riid, ppv);
}

STDAPI DllRegisterServer(void) { return g_orvAutoModule.RegisterServer(TRUE); }

STDAPI DllUnregisterServer(void) { return g_orvAutoModule.UnregisterServer(TRUE); }

// regsvr32 /n /i:user registers for the current user only, /u /n /i:user
// removes that again; no command line means machine-wide, any other fails
// with E_INVALIDARG and changes nothing.
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
    return g_orvAutoModule.InstallServer(bInstall, pszCmdLine, TRUE);
}
