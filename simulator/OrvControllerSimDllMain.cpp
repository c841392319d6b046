// The entry point of OrvControllerSim.dll. The simulator starts its threads
// only when a client first needs them, never here, and its last client ends
// them; so nothing waits for a thread while the loader holds its lock.
#include "simulator/OrvControllerSimModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            OrvControllerSimModuleStart(instance);
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH:
            OrvControllerSimModuleStop();
            break;
        default:
            break;
    }
    return TRUE;
}
