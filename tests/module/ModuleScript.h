// The module's registration script as built into the tests: the text of
// module/OrvEventLog.rgs.in with the ids of the IDL.
#pragma once

#include <string>

namespace orvtest {

extern const char kModuleScript[];

// The script widened character by character (it is ASCII).
inline std::wstring ModuleScriptText() {
    const std::string narrow(kModuleScript);
    return std::wstring(narrow.begin(), narrow.end());
}

}  // namespace orvtest
