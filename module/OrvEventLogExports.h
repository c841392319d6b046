// The functions that OrvEventLog.dll exports (by name, ordinals 1 to 5 in
// OrvEventLog.def). The SDK declares them too; natively only this does.
#pragma once

#include "platform/OrvPlatform.h"

STDAPI DllCanUnloadNow(void);
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
STDAPI DllRegisterServer(void);
STDAPI DllUnregisterServer(void);
STDAPI DllInstall(BOOL bInstall, LPCWSTR pszCmdLine);
