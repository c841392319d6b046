// Where the running test is and where the modules it loads come from: the
// build puts the DLLs beside the test programs, and a deployment test copies
// them beside itself.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvtest {

// The file of the running program.
std::wstring ProgramFile();
// The folder of the running program, with its trailing separator.
std::wstring ProgramFolder();
// The full path of a module beside the running program.
std::wstring BuiltModulePath(const wchar_t* file = L"OrvEventLog.dll");
// The file that a loaded module was loaded from; "(not loaded)" when it is
// not in the process.
std::wstring LoadedModulePath(const wchar_t* module);
// Equal paths, letter case aside, as the file system compares them.
bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace orvtest
