// All or nothing for a registration: before each operation changes a key,
// the key is saved as it was (or noted as missing), and a transaction that
// ends without Commit puts every saved key back, newest first. What was
// registered before a failed registration is then whole again, and a
// failed first registration leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include "framework/OrvRegistryBackend.h"
#include "framework/OrvRegistryOperation.h"
#include "framework/OrvSavedKey.h"
#include "platform/OrvPlatform.h"

class OrvRegistryTransaction final : private OrvRegistryObserver {
public:
    explicit OrvRegistryTransaction(OrvRegistryBackend* registry) : registry_(registry) {}
    OrvRegistryTransaction(const OrvRegistryTransaction&) = delete;
    OrvRegistryTransaction& operator=(const OrvRegistryTransaction&) = delete;
    // Rolls back unless committed.
    ~OrvRegistryTransaction();

    // Carries out the operations through the backend, saving first what
    // each one changes.
    HRESULT Apply(const std::vector<OrvRegistryOperation>& operations);
    // Saves root\key with everything below it, for a change that is made
    // outside Apply (the system's type library registration).
    HRESULT Save(OrvRegistryRoot root, const std::wstring& key);
    // Every key that Apply has been given, in order.
    const std::vector<OrvRegistryOperation>& Applied() const { return applied_; }

    // Keeps what was done.
    void Commit() { saved_.clear(); }
    // Puts back every saved key, newest first; the first failure is
    // returned, but every key is tried.
    HRESULT RollBack();

private:
    HRESULT Before(const OrvRegistryOperation& operation) override;
    bool Covered(OrvRegistryRoot root, const std::wstring& key) const;
    HRESULT SaveTree(OrvRegistryRoot root, const std::wstring& key);
    HRESULT SaveCreation(OrvRegistryRoot root, const std::wstring& key);

    OrvRegistryBackend* registry_;
    std::vector<OrvSavedTree> saved_;
    std::vector<OrvRegistryOperation> applied_;
};
