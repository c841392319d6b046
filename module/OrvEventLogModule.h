// The module object of OrvEventLog.dll and the start and end of its life. The
// DLL's entry point calls these at process attach and detach; the native
// tests call them around each test, as a load and an unload of the module.
#pragma once

#include "framework/CComModule.h"
#include "platform/OrvPlatform.h"

// The resource that holds the registration script of OrvEventLog.
#define IDR_ORVEVENTLOG 101

extern CComModule g_orvEventLogModule;

// Gives the module object its object map, the module's instance and the type
// library id.
void OrvEventLogModuleStart(HINSTANCE instance);
// Releases the cached class factory; the module object stays for a later
// start.
void OrvEventLogModuleStop();
