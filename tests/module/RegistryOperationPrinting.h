// Readable registry operations in test failure messages, and short builders
// for the expected ones.
#pragma once

#include "framework/OrvRegistryOperation.h"

#include <ostream>
#include <string>

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const OrvRegistryOperation& operation, std::ostream* out);

namespace orvtest {

std::string Describe(const OrvRegistryOperation& operation);

OrvRegistryOperation CreateKey(const std::wstring& key,
                               OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);
OrvRegistryOperation DeleteTree(const std::wstring& key,
                                OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);
// An empty name stands for the key's default value.
OrvRegistryOperation SetString(const std::wstring& key, const std::wstring& name,
                               const std::wstring& text,
                               OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);
OrvRegistryOperation SetDword(const std::wstring& key, const std::wstring& name, DWORD number,
                              OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);
OrvRegistryOperation DeleteValue(const std::wstring& key, const std::wstring& name,
                                 OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);

// Removes key unless a subkey not named in removable ('\\'-separated) is below it.
OrvRegistryOperation DeleteTreeIfUnused(const std::wstring& key, const std::wstring& removable,
                                        OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot);

}  // namespace orvtest
