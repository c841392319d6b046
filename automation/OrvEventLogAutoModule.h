// The module object of OrvEventLogAuto.dll and the start and end of its
// life, called by the DLL's entry point.
#pragma once

#include "framework/CComModule.h"
#include "platform/OrvPlatform.h"

// The resource that holds the registration script of OrvEventLog.Reader.
#define IDR_ORVEVENTLOGAUTO 101

extern CComModule g_orvAutoModule;

void OrvAutoModuleStart(HINSTANCE instance);
void OrvAutoModuleStop();
