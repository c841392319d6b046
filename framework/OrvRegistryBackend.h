// What registration needs from the platform: the module's registration
// scripts and file path, somewhere to carry out registry operations, and
// type library registration and description. On Windows that is the system
// (OrvSystemRegistryBackend); a test can put an in-memory registry in its
// place (CComModule::SetRegistryBackend).
#pragma once

#include <string>
#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "framework/OrvTypeLibRegistration.h"
#include "platform/OrvPlatform.h"

class OrvRegistryBackend {
public:
    // The REGISTRY resource resourceId of module as text (8-bit in the file).
    virtual HRESULT LoadScript(HINSTANCE module, UINT resourceId, std::wstring* script) = 0;
    // The full path of the module's file.
    virtual HRESULT GetModulePath(HINSTANCE module, std::wstring* path) = 0;
    // Carries out the operations in order, stopping at the first failure.
    virtual HRESULT Apply(const std::vector<OrvRegistryOperation>& operations) = 0;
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
