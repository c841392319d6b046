// The entry point of OrvEventLogAuto.dll.
#include "automation/OrvEventLogAutoModule.h"
#include "framework/OrvDllEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return OrvDllEntry(instance, reason, OrvAutoModuleStart, OrvAutoModuleStop);
}
