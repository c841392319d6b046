// What registration needs from the platform: the module's registration
// scripts and file path, somewhere to carry out registry operations, and
// type library registration and description. On Windows that is the system
// (OrvSystemRegistryBackend); a test can put an in-memory registry in its
// place (CComModule::SetRegistryBackend).
#pragma once

#include <string>
#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "framework/OrvSavedKey.h"
#include "framework/OrvTypeLibRegistration.h"
#include "platform/OrvPlatform.h"

// Told of each operation just before a backend carries it out.
class OrvRegistryObserver {
public:
    // A failure stops the operations before this one is carried out.
    virtual HRESULT Before(const OrvRegistryOperation& operation) = 0;

protected:
    ~OrvRegistryObserver() = default;
};

class OrvRegistryBackend {
public:
    // The REGISTRY resource resourceId of module as text (8-bit in the file).
    virtual HRESULT LoadScript(HINSTANCE module, UINT resourceId, std::wstring* script) = 0;
    // The full path of the module's file.
    virtual HRESULT GetModulePath(HINSTANCE module, std::wstring* path) = 0;
    // Carries out the operations in order, stopping at the first failure;
    // observer (may be null) hears of each one first.
    virtual HRESULT Apply(const std::vector<OrvRegistryOperation>& operations,
                          OrvRegistryObserver* observer) = 0;
    // Whether root\key exists.
    virtual HRESULT KeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists) = 0;
    // root\key with everything below it, or that it is missing.
    virtual HRESULT SaveTree(OrvRegistryRoot root, const std::wstring& key, OrvSavedTree* tree) = 0;
    // Puts a saved key back: what is there now goes, then what was saved
    // is written again.
    virtual HRESULT RestoreTree(const OrvSavedTree& tree) = 0;
    // Registers machine-wide, or removes the registration of, the module's
    // TYPELIB 1.
    virtual HRESULT RegisterTypeLib(HINSTANCE module) = 0;
    virtual HRESULT UnregisterTypeLib(HINSTANCE module) = 0;
    // What a registration of the module's TYPELIB 1 writes, for one that the
    // module carries out itself (per user).
    virtual HRESULT DescribeTypeLib(HINSTANCE module, OrvTypeLibDescription* library) = 0;

protected:
    ~OrvRegistryBackend() = default;
};

#ifdef _WIN32
// The resources of the module file, the system registry and the system's type
// library registration.
OrvRegistryBackend* OrvSystemRegistryBackend();
#endif
