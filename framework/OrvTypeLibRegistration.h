// The registry keys of a type library, as operations: what the system's
// type library registration writes, for a registration of our own where the system's cannot be
// used (per user: the system's per-user registration is not everywhere
// per user). Written under HKEY_CLASSES_ROOT, to be moved where they belong
// (OrvMoveClassesRootToUser).
//
//   TypeLib\{libid}\<major>.<minor>              (default) = the description
//   TypeLib\{libid}\<major>.<minor>\FLAGS        (default) = the flags, decimal
//   TypeLib\{libid}\<major>.<minor>\HELPDIR      (default) = the help folder
//   TypeLib\{libid}\<major>.<minor>\<lcid>\win32 (default) = the file (win64 for 64-bit)
//
// and for each automation interface (dual, oleautomation or dispatch), which
// the system's universal marshaler serves from the library:
//
//   Interface\{iid}                   (default) = its name
//   Interface\{iid}\ProxyStubClsid    (default) = the universal marshaler, or
//                                              for a pure dispatch interface the
//                                              system's IDispatch marshaler
//   Interface\{iid}\ProxyStubClsid32  (default) = the same
//   Interface\{iid}\TypeLib           (default) = {libid}, Version = <major>.<minor>
//
// The version and the locale id are written in hexadecimal, as the system
// reads them. Removal deletes the file's key; then the locale's, the
// version's and the library's key each go when nothing else (another
// processor architecture, locale or version) is left in them.
#pragma once

#include <string>
#include <vector>

#include "framework/OrvRegistrationScript.h"
#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

struct OrvTypeLibInterface {
    IID iid = {};
    std::wstring name;
    bool dispatchOnly = false;  // a dispinterface, which crosses as IDispatch
};

struct OrvTypeLibDescription {
    GUID libid = {};
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    LCID lcid = 0;
    bool win64 = false;       // the library describes 64-bit code
    WORD flags = 0;           // the library's LIBFLAGS
    std::wstring text;        // the library's help string
    std::wstring path;        // the file that holds the library
    std::wstring helpFolder;  // where its help files lie
    std::vector<OrvTypeLibInterface> interfaces;  // its automation interfaces
};

// Appends the operations that register the library (or remove its
// registration) to *operations: S_OK, or E_OUTOFMEMORY with *operations as
// it was.
HRESULT OrvTypeLibOperations(const OrvTypeLibDescription& library, OrvRegistrationMode mode,
                             std::vector<OrvRegistryOperation>* operations);
