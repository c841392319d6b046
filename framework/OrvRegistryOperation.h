// One step of a registration: what the registration-script parser produces
// and a registry backend carries out, in order.
#pragma once

#include <string>

#include "platform/OrvPlatform.h"

enum class OrvRegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

enum class OrvRegistryAction {
    DeleteTree,   // the key with everything below it; a missing key is no failure
    CreateKey,    // opens the key, creating it (and its parents) when missing
    SetValue,     // creates the key when missing, then writes the value
    DeleteValue,  // a missing key or value is no failure
    // The key with everything below it, unless a subkey whose name is not in
    // text (names separated by '\\', compared without regard to case) lies
    // directly below it; a missing key is no failure. Removes what is left of
    // a key that another registration may still be using.
    DeleteTreeIfUnused,
    // The key, when it holds neither a value nor a subkey; a missing key is
    // no failure. What a per-user registration created as a parent of its
    // own keys goes with them; a parent that holds anything else stays.
    DeleteKeyIfEmpty,
};

enum class OrvRegistryValueType { String, Dword };

struct OrvRegistryOperation {
    OrvRegistryAction action = OrvRegistryAction::CreateKey;
    OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot;
    std::wstring key;        // below the root; components separated by '\'
    std::wstring valueName;  // SetValue and DeleteValue; empty: the key's default value
    OrvRegistryValueType type = OrvRegistryValueType::String;  // SetValue
    // SetValue of a String; for DeleteTreeIfUnused the subkeys it may remove
    std::wstring text;
    DWORD number = 0;  // SetValue of a Dword

    bool operator==(const OrvRegistryOperation& other) const {
        return action == other.action && root == other.root && key == other.key &&
               valueName == other.valueName && type == other.type && text == other.text &&
               number == other.number;
    }
    bool operator!=(const OrvRegistryOperation& other) const { return !(*this == other); }
};
