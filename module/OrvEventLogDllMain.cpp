// The entry point of OrvEventLog.dll.
#include "module/OrvEventLogModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            OrvEventLogModuleStart(instance);
            // The module keeps no per-thread state.
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH: OrvEventLogModuleStop(); break;
        default: break;
    }
    return TRUE;
}
