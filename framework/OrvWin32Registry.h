// Carrying out registry operations on the system registry (Windows only).
#pragma once

#include <utility>
#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

#ifdef _WIN32
// One open registry key, closed when the holder goes. put() closes the old
// key before handing out its address.
class OrvRegistryKey {
public:
    OrvRegistryKey() = default;
    OrvRegistryKey(const OrvRegistryKey&) = delete;
    OrvRegistryKey& operator=(const OrvRegistryKey&) = delete;
    ~OrvRegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    HKEY* put() {
        if (key_) RegCloseKey(std::exchange(key_, nullptr));
        return &key_;
    }

private:
    HKEY key_ = nullptr;
};

// In order; the first failure stops and is returned as an HRESULT. Deleting
// what is not there counts as done, so removal can run twice.
HRESULT OrvApplyRegistryOperations(const std::vector<OrvRegistryOperation>& operations);
#endif
