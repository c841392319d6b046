// Carrying out registry operations on the system registry (Windows only).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/OrvRegistryBackend.h"
#include "framework/OrvRegistryOperation.h"
#include "framework/OrvSavedKey.h"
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
// what is not there counts as done, so removal can run twice. observer (may
// be null) hears of each operation before it is carried out. A key that the
// registration of the other architecture shares is kept while that still
// registers a class that the operations name (framework/OrvRegistryViews.h).
HRESULT OrvApplyRegistryOperations(const std::vector<OrvRegistryOperation>& operations,
                                   OrvRegistryObserver* observer = nullptr);

HRESULT OrvRegistryKeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists);
// The key with every value (its type and bytes as stored) and subkey below it.
HRESULT OrvSaveRegistryTree(OrvRegistryRoot root, const std::wstring& key, OrvSavedTree* tree);
// Deletes the key with everything below it, then writes the saved tree again
// when it existed.
HRESULT OrvRestoreRegistryTree(const OrvSavedTree& tree);
#endif
