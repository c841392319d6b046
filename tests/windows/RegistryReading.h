// Reading what registration left in the system registry (HKEY_CLASSES_ROOT
// or another root), and the names the module registers under.
#pragma once

#include "platform/OrvPlatform.h"

#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// Keys are read below root, HKEY_CLASSES_ROOT unless said otherwise; view
// picks the 32-bit or 64-bit registry view (KEY_WOW64_32KEY,
// KEY_WOW64_64KEY), 0 the running program's own.
// A key's string value (name null: the default value). status receives
// ERROR_SUCCESS, the registry's error (ERROR_FILE_NOT_FOUND for a missing key
// or value), or ERROR_INVALID_DATA when the value is not a REG_SZ whose
// stored bytes are one string with its terminator.
std::wstring ReadStringValue(const std::wstring& key, const wchar_t* name, LONG* status,
                             HKEY root = HKEY_CLASSES_ROOT, REGSAM view = 0);
// The same (name empty: the default value); nullopt when the key or the
// value is missing, and a test failure besides when it is no proper string.
std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name = L"",
                                       HKEY root = HKEY_CLASSES_ROOT, REGSAM view = 0);
bool KeyExists(const std::wstring& key, HKEY root = HKEY_CLASSES_ROOT, REGSAM view = 0);
// The names of a key's subkeys and of its values ("" for the default value),
// sorted.
std::vector<std::wstring> SubkeyNames(const std::wstring& key, HKEY root = HKEY_CLASSES_ROOT);
std::vector<std::wstring> ValueNames(const std::wstring& key, HKEY root = HKEY_CLASSES_ROOT);

// The whole tree below root\key as lines, in order: "path" for each key and
// "path [name] type: data" for each value (a string's text, other data in
// hexadecimal); nothing for a missing key. Two of them differ exactly when
// the trees do.
std::vector<std::wstring> RegistryTree(HKEY root, const std::wstring& key, REGSAM view = 0);

std::wstring Braced(REFGUID guid);
// "CLSID\{...}" of OrvEventLog.
std::wstring ClassKey();

}  // namespace orvtest
