// Registration for the current user only: what DllInstall is asked for, and
// the classes root moved to the user's own classes.
//
// A per-user registration writes what a machine-wide one writes, only under
// HKEY_CURRENT_USER\Software\Classes instead of HKEY_CLASSES_ROOT (which
// stands for the machine's classes when written to), so it needs no
// administrator. Keys that a script names under another root stay where the
// script puts them.
#pragma once

#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

enum class OrvRegistrationScope { Machine, User };

// The key below HKEY_CURRENT_USER that holds the user's classes.
#define ORV_USER_CLASSES_KEY L"Software\\Classes"

// DllInstall's command line: "user" (without regard to case) registers per
// user; none or an empty one machine-wide, as DllRegisterServer does. Any
// other gives E_INVALIDARG and leaves *scope alone.
HRESULT OrvParseInstallCommandLine(const OLECHAR* commandLine, OrvRegistrationScope* scope);

// Moves every operation on HKEY_CLASSES_ROOT to the same key below
// HKEY_CURRENT_USER\Software\Classes; the others stay as they are.
// E_OUTOFMEMORY leaves the operations unchanged.
HRESULT OrvMoveClassesRootToUser(std::vector<OrvRegistryOperation>* operations);

// What a per-user removal takes away after operations: for each key the
// operations named below HKEY_CURRENT_USER\Software\Classes\<name>\..., the
// key <name> (CLSID, AppID, TypeLib) when nothing is left in it. The
// registration created them when they were missing; one that holds anything
// else stays. Software\Classes itself is the user's and always stays.
HRESULT OrvUserClassesParentRemovals(const std::vector<OrvRegistryOperation>& operations,
                                     std::vector<OrvRegistryOperation>* removals);
