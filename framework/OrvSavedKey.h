// A registry key as it was, with everything below it, or the fact that it
// was missing: what a registration keeps of each key before it changes it,
// so that a failure part-way can put the key back as it found it.
#pragma once

#include <string>
#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

struct OrvSavedValue {
    std::wstring name;                // empty: the key's default value
    DWORD type = 0;                   // the registry's type (REG_SZ, REG_DWORD, ...)
    std::vector<unsigned char> data;  // its bytes as stored
};

struct OrvSavedKey {
    std::wstring name;  // below the parent; at the top, the path below the root
    std::vector<OrvSavedValue> values;
    std::vector<OrvSavedKey> subkeys;
};

struct OrvSavedTree {
    OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot;
    bool existed = false;  // false: putting it back deletes whatever is there then
    OrvSavedKey key;       // its name is the key's path below root
};
