// The registration script: brace-structured text that names registry keys and
// their values, parsed into the list of operations that registers them or, in
// removal mode, removes them again. Parsing is all or nothing: a script that
// does not parse yields no operation at all, so nothing is written.
//
//   HKCR
//   {
//       Foo.Bar.1 = s 'Foo Class'            a key and its default value
//       {
//           CLSID = s '{...}'
//       }
//       NoRemove CLSID                       kept on removal; its contents go
//       {
//           ForceRemove {...} = s 'Foo'      deleted with everything below it
//           {                                before it is written anew
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Both'     a named value
//                   val Flags = d 17                  a DWORD (decimal or 0x hex)
//               }
//           }
//       }
//   }
//
// Roots: HKCR, HKCU, HKLM, HKU and their long names (HKEY_CLASSES_ROOT ...).
// Names are bare words or 'quoted text'; '' stands for a quote inside quoted
// text. A class id in braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, is a bare
// word; any other '{' opens a block. A backslash in a key name separates
// path components, none of which may be empty. The keywords NoRemove, ForceRemove and val, the
// value types s and d and the roots are matched without regard to case; a key with a keyword's name
// must be quoted.
//
// %NAME% in a name or a value is replaced by the value of the replacement
// NAME (matched without regard to case) and %% by one %. The replacement text
// is taken as it is, never read as script, so a module path with quotes or
// braces in it stays one value. An unknown replacement fails the script.
//
// Registering: a ForceRemove key is first deleted with everything below it;
// each key is created and its values written, in script order.
// Removal: a key is deleted with everything below it, unless it is NoRemove or
// holds a NoRemove key somewhere below it; such a key stays, the values the
// script gives it are deleted and its keys are removed by the same rule.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

// A script that does not parse.
#define ORV_E_REGISTRATION_SCRIPT HRESULT_FROM_WIN32(ERROR_INVALID_DATA)

struct OrvScriptReplacement {
    const OLECHAR* name;   // without the percent signs
    const OLECHAR* value;  // null counts as empty
};

enum class OrvRegistrationMode { Register, Unregister };

// Where and why a script was refused.
struct OrvScriptFault {
    UINT line = 0;    // 1-based; 0 when the script was not refused
    UINT column = 0;  // 1-based, of the character at which the fault was found
    const char* reason = "";
};

// The operations of script in mode, appended to *operations only when the
// whole script parses (then S_OK). A script that does not parse gives
// ORV_E_REGISTRATION_SCRIPT and, when fault is not null, where and why;
// E_OUTOFMEMORY and E_POINTER as usual. An embedded NUL ends the script.
HRESULT OrvParseRegistrationScript(std::wstring_view script,
                                   const OrvScriptReplacement* replacements,
                                   std::size_t replacementCount, OrvRegistrationMode mode,
                                   std::vector<OrvRegistryOperation>* operations,
                                   OrvScriptFault* fault = nullptr);
