// What the entry point of each of our server DLLs does: the module object
// is set up at process attach and ended at process detach. Nothing else
// happens while the loader holds its lock, and no module keeps per-thread
// state, so thread notifications are turned off.
#pragma once

#include "platform/OrvPlatform.h"

inline BOOL OrvDllEntry(HINSTANCE instance, DWORD reason, void (*start)(HINSTANCE),
                        void (*stop)()) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            start(instance);
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH: stop(); break;
        default: break;
    }
    return TRUE;
}
