// The entry point of OrvControllerSim.dll. The simulator starts its threads
// only when a client first needs them, never here, and its last client ends
// them; so nothing waits for a thread while the loader holds its lock.
#include "framework/OrvDllEntry.h"
#include "simulator/OrvControllerSimModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return OrvDllEntry(instance, reason, OrvControllerSimModuleStart, OrvControllerSimModuleStop);
}
