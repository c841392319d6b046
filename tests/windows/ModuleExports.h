// The functions that a loaded module exports, with their real types:
// GetProcAddress hands out an untyped address, and only a cast through a
// function pointer type makes it callable without a warning.
#pragma once

#include "platform/OrvPlatform.h"

namespace orvtest {

// The export called name of module as a Function; null when it has none.
template <class Function>
Function ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace orvtest
