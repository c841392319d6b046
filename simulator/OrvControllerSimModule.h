// The module object of OrvControllerSim.dll and its start and end.
#pragma once

#include "framework/CComModule.h"
#include "platform/OrvPlatform.h"

// The resource that holds the registration script of the simulator's class.
#define IDR_ORVCONTROLLERSIM 101

extern CComModule g_orvControllerSimModule;

// Gives the module object its object map and the module's instance; the
// simulator has no type library.
void OrvControllerSimModuleStart(HINSTANCE instance);
// Releases the cached class factory.
void OrvControllerSimModuleStop();
