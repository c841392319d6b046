// What a client of the DLL surrogate needs to know about processes: which
// surrogates are running (Wine's never end by themselves, so the surrogate
// tests and the surrogate benchmark end theirs).
#pragma once

#include "platform/OrvPlatform.h"

#include <vector>

namespace orvsurrogate {

// The process ids of the running surrogates (dllhost.exe).
std::vector<DWORD> Surrogates();

}  // namespace orvsurrogate
