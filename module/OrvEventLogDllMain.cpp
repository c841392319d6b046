// The entry point of OrvEventLog.dll.
#include "framework/OrvDllEntry.h"
#include "module/OrvEventLogModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return OrvDllEntry(instance, reason, OrvEventLogModuleStart, OrvEventLogModuleStop);
}
