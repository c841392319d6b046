// What a client of the DLL surrogate needs to know about processes: its own
// folder, and which surrogates are running (Wine's never end by themselves,
// so the surrogate tests and the surrogate benchmark end theirs).
#pragma once

#include "platform/OrvPlatform.h"

#include <string>
#include <vector>

namespace orvsurrogate {

// This executable's folder, with a trailing backslash.
std::wstring OwnFolder();
// The process ids of the running surrogates (dllhost.exe).
std::vector<DWORD> Surrogates();

}  // namespace orvsurrogate
