// What a registration of OrvEventLog.dll leaves in the registry, key by key
// and value by value, wherever it was written: below HKEY_CLASSES_ROOT when
// machine-wide, below HKEY_CURRENT_USER\Software\Classes when per user.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvtest {

// Every key the module's script writes below root\classes (classes empty or
// ending in a backslash), with exactly its values and subkeys, and the
// module file named as the server.
void ExpectEventLogRegistration(HKEY root, const std::wstring& classes);

}  // namespace orvtest
