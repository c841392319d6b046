// The module's exports: unload check, class factories, self-registration.
#include "module/OrvEventLogExports.h"

#include "module/OrvEventLogModule.h"

STDAPI DllCanUnloadNow(void) {
    return g_orvEventLogModule.CanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return g_orvEventLogModule.GetClassObject(rclsid, riid, ppv);
}

// The registration script of every class, then the type library.
STDAPI DllRegisterServer(void) {
    return g_orvEventLogModule.RegisterServer(TRUE);
}

// The scripts in removal mode, then the type library's registration.
STDAPI DllUnregisterServer(void) {
    return g_orvEventLogModule.UnregisterServer(TRUE);
}

// regsvr32 /n /i:user: the same registration, type library included, for
// the current user only; /u removes it again. No command line means
// machine-wide, any other fails with E_INVALIDARG and changes nothing.
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
    return g_orvEventLogModule.InstallServer(bInstall, pszCmdLine, TRUE);
}
