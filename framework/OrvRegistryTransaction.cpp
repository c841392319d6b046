#include "framework/OrvRegistryTransaction.h"

#include <new>
#include <utility>

#include "framework/OrvAsciiText.h"
#include "framework/OrvResult.h"

namespace {

// Whether key is ancestor or lies below it (key names compared without
// regard to case, as the registry compares them).
bool IsAtOrBelow(const std::wstring& key, const std::wstring& ancestor) {
    if (key.size() < ancestor.size()) return false;
    for (std::size_t i = 0; i < ancestor.size(); ++i) {
        if (orv::AsciiLower(key[i]) != orv::AsciiLower(ancestor[i])) return false;
    }
    return key.size() == ancestor.size() || key[ancestor.size()] == L'\\';
}

}  // namespace

OrvRegistryTransaction::~OrvRegistryTransaction() {
    RollBack();
}

HRESULT OrvRegistryTransaction::Apply(const std::vector<OrvRegistryOperation>& operations) {
    try {
        applied_.insert(applied_.end(), operations.begin(), operations.end());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return registry_->Apply(operations, this);
}

HRESULT OrvRegistryTransaction::Save(OrvRegistryRoot root, const std::wstring& key) {
    return Covered(root, key) ? S_OK : SaveTree(root, key);
}

HRESULT OrvRegistryTransaction::RollBack() {
    HRESULT result = S_OK;
    while (!saved_.empty()) {
        const HRESULT hr = registry_->RestoreTree(saved_.back());
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        saved_.pop_back();
    }
    return result;
}

// A key saved earlier, or one below it, needs no second copy: putting back
// the earlier copy, which comes last, restores it too.
bool OrvRegistryTransaction::Covered(OrvRegistryRoot root, const std::wstring& key) const {
    for (const OrvSavedTree& tree : saved_) {
        if (tree.root == root && IsAtOrBelow(key, tree.key.name)) return true;
    }
    return false;
}

HRESULT OrvRegistryTransaction::SaveTree(OrvRegistryRoot root, const std::wstring& key) {
    try {
        OrvSavedTree tree;
        ORV_RETURN_IF_FAILED(registry_->SaveTree(root, key, &tree));
        saved_.push_back(std::move(tree));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A key about to be created, with the parents that creation makes on the
// way: the outermost of them that is missing is saved as missing, so that
// putting it back takes all of them away again. An existing key is saved
// whole, since its values are about to change.
HRESULT OrvRegistryTransaction::SaveCreation(OrvRegistryRoot root, const std::wstring& key) {
    for (std::size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
        const std::wstring path = key.substr(0, end);
        if (Covered(root, path)) return S_OK;
        bool exists = false;
        ORV_RETURN_IF_FAILED(registry_->KeyExists(root, path, &exists));
        if (!exists) return SaveTree(root, path);
        if (end == std::wstring::npos) return S_OK;
    }
}

HRESULT OrvRegistryTransaction::Before(const OrvRegistryOperation& operation) {
    if (operation.key.empty()) return S_OK;  // refused by the backend, changes nothing
    switch (operation.action) {
        case OrvRegistryAction::CreateKey: return SaveCreation(operation.root, operation.key);
        case OrvRegistryAction::SetValue: {
            ORV_RETURN_IF_FAILED(SaveCreation(operation.root, operation.key));
            return Save(operation.root, operation.key);
        }
        case OrvRegistryAction::DeleteValue:
        case OrvRegistryAction::DeleteTree:
        case OrvRegistryAction::DeleteTreeIfUnused:
        case OrvRegistryAction::DeleteKeyIfEmpty: {
            if (Covered(operation.root, operation.key)) return S_OK;
            bool exists = false;
            ORV_RETURN_IF_FAILED(registry_->KeyExists(operation.root, operation.key, &exists));
            return exists ? SaveTree(operation.root, operation.key) : S_OK;
        }
    }
    return S_OK;
}
