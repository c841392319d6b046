/*
 * Keeps a registry in a map from full paths, upper-cased and led by the root's short name, to keys
 * and their values, so that registration can run without touching the system's. Apply takes each
 * operation past the observer and the planned failure before Carry changes the map, while Plant
 * goes straight to Carry. SaveTree and RestoreTree form a pair that shares its own byte format.
 * Calls that take a module handle note it first, even when they then fail, and Dump turns the
 * whole map into sorted text for comparison.
 */
#include "InMemoryRegistry.h"

#include "tests/support/OrvTestHelpers.h"

#include <algorithm>
#include <cwchar>

namespace orvtest {

namespace {

// The name leads every stored path, which lets one map hold all roots without mixing their keys.
const wchar_t* RootName(OrvRegistryRoot root) {
    switch (root) {
        case OrvRegistryRoot::ClassesRoot: return L"HKCR";
        case OrvRegistryRoot::CurrentUser: return L"HKCU";
        case OrvRegistryRoot::LocalMachine: return L"HKLM";
        case OrvRegistryRoot::Users: return L"HKU";
    }
    return L"?";
}

// Whether path lies below the key folded.
bool IsBelow(const std::wstring& path, const std::wstring& folded) {
    // The backslash after the prefix is what makes it a parent: HKCR\AB is not below HKCR\A, and a
    // key is not below itself.
    return path.size() > folded.size() && path.compare(0, folded.size(), folded) == 0 &&
           path[folded.size()] == L'\\';
}

}  // namespace

HRESULT InMemoryRegistry::LoadScript(HINSTANCE module, UINT resourceId, std::wstring* script) {
    instances_.push_back(module);
    const auto found = scripts_.find(resourceId);
    // What the system says for a resource that is not there.
    if (found == scripts_.end()) return HRESULT_FROM_WIN32(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
    *script = found->second;
    return S_OK;
}

HRESULT InMemoryRegistry::GetModulePath(HINSTANCE module, std::wstring* path) {
    instances_.push_back(module);
    *path = modulePath_;
    return S_OK;
}

// The index counts from now and across Apply calls. With 5 operations seen, index 2 sets the
// failure at 7: two more are carried out and the third fails with hr.
void InMemoryRegistry::FailOperation(std::size_t index, HRESULT hr) {
    failIndex_ = operationsSeen_ + index;
    failHr_ = hr;
}

// Stops at the first failure and undoes nothing; operations carried out before it stay in the map,
// so putting things back is left to the caller.
HRESULT InMemoryRegistry::Apply(const std::vector<OrvRegistryOperation>& operations,
                                OrvRegistryObserver* observer) {
    ++applyCalls_;
    for (const OrvRegistryOperation& operation : operations) {
        if (observer) {
            // The observer is asked before the operation counts as seen, so one it refuses does
            // not use up the planned failure's index.
            const HRESULT hr = observer->Before(operation);
            if (FAILED(hr)) return hr;
        }
        // The failing operation is counted as well, so the failure strikes once and later
        // operations go through.
        if (operationsSeen_++ == failIndex_) return failHr_;
        Carry(operation);
        ++operationsApplied_;
    }
    return S_OK;
}

HRESULT InMemoryRegistry::RegisterTypeLib(HINSTANCE module) {
    instances_.push_back(module);
    // One setting makes all three type library calls fail, and a failed call does not raise its
    // counter.
    if (FAILED(typeLibFailure_)) return typeLibFailure_;
    ++typeLibRegistered_;
    return S_OK;
}

HRESULT InMemoryRegistry::UnregisterTypeLib(HINSTANCE module) {
    instances_.push_back(module);
    if (FAILED(typeLibFailure_)) return typeLibFailure_;
    ++typeLibUnregistered_;
    return S_OK;
}

HRESULT InMemoryRegistry::DescribeTypeLib(HINSTANCE module, OrvTypeLibDescription* library) {
    instances_.push_back(module);
    if (FAILED(typeLibFailure_)) return typeLibFailure_;
    *library = typeLib_;
    return S_OK;
}

// Sets up a starting state: no observer, no counters and no planned failure take part.
void InMemoryRegistry::Plant(const OrvRegistryOperation& operation) { Carry(operation); }

std::wstring InMemoryRegistry::Fold(const std::wstring& text) {
    std::wstring folded = text;
    for (wchar_t& c : folded) {
        // Only a to z are folded; other letters must match exactly.
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return folded;
}

std::wstring InMemoryRegistry::FullPath(OrvRegistryRoot root, const std::wstring& key) {
    return std::wstring(RootName(root)) + L"\\" + key;
}

InMemoryRegistry::Key& InMemoryRegistry::Create(OrvRegistryRoot root, const std::wstring& key) {
    // Every parent on the way exists afterwards, as with the system's calls.
    const std::wstring full = FullPath(root, key);
    // The search starts behind the root's own backslash, so the root gets no entry. For HKCR\A\B
    // it starts at 5 and finds the backslash at 6, which creates HKCR\A; the next search finds
    // none, and substr then yields the full path.
    for (std::size_t at = full.find(L'\\', std::wcslen(RootName(root)) + 1);;
         at = full.find(L'\\', at + 1)) {
        const std::wstring path = full.substr(0, at);
        Key& entry = keys_[Fold(path)];
        // The first spelling of a key is kept, even when it is later addressed in another case.
        if (entry.path.empty()) entry.path = path;
        if (at == std::wstring::npos) return entry;
    }
}

// Nothing here can fail: deleting a key or value that does not exist changes nothing.
void InMemoryRegistry::Carry(const OrvRegistryOperation& operation) {
    const std::wstring full = Fold(FullPath(operation.root, operation.key));
    switch (operation.action) {
        case OrvRegistryAction::CreateKey:
            Create(operation.root, operation.key);
            break;
        case OrvRegistryAction::SetValue: {
            Key& key = Create(operation.root, operation.key);
            Value& value = key.values[Fold(operation.valueName)];
            if (value.name.empty()) value.name = operation.valueName;
            // The value keeps the whole operation, so setting it again replaces type and data
            // together, while its name keeps the first spelling.
            value.data = operation;
            break;
        }
        case OrvRegistryAction::DeleteValue: {
            const auto found = keys_.find(full);
            if (found != keys_.end()) found->second.values.erase(Fold(operation.valueName));
            break;
        }
        case OrvRegistryAction::DeleteTree:
            DeleteTree(full);
            break;
        case OrvRegistryAction::DeleteTreeIfUnused:
            // The operation's text lists the subkeys that may go along; a subkey outside that list
            // keeps the whole tree.
            if (!InUse(full, Fold(operation.text))) DeleteTree(full);
            break;
        case OrvRegistryAction::DeleteKeyIfEmpty:
            if (IsEmpty(full)) keys_.erase(full);
            break;
    }
}

HRESULT InMemoryRegistry::KeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists) {
    *exists = HasKey(root, key);
    return S_OK;
}

// Values keep their operation here: the saved bytes are the operation's
// type and text (or number), read back by RestoreTree alone.
HRESULT InMemoryRegistry::SaveTree(OrvRegistryRoot root, const std::wstring& key,
                                   OrvSavedTree* tree) {
    *tree = OrvSavedTree();
    tree->root = root;
    tree->key.name = key;
    const std::wstring top = Fold(FullPath(root, key));
    // Recorded apart from the keys, so that restoring a tree that was absent removes whatever has
    // been created there since.
    tree->existed = keys_.count(top) != 0;
    for (const auto& [folded, entry] : keys_) {
        if (folded != top && !IsBelow(folded, top)) continue;
        OrvSavedKey saved;
        saved.name = entry.path;  // the full path: RestoreTree puts each key back where it was
        for (const auto& [foldedName, value] : entry.values) {
            OrvSavedValue copy;
            copy.name = value.name;
            // The registry's own type numbers, REG_DWORD and REG_SZ; RestoreTree tells the two
            // apart by the 4.
            copy.type = value.data.type == OrvRegistryValueType::Dword ? 4 : 1;
            // A number is saved as its decimal digits: 10 becomes the text "10" and so the bytes
            // 31 00 30 00.
            const std::wstring text = value.data.type == OrvRegistryValueType::Dword
                                          ? std::to_wstring(value.data.number)
                                          : value.data.text;
            for (wchar_t c : text) {  // two bytes a character, as on Windows
                copy.data.push_back(static_cast<unsigned char>(c & 0xFF));
                copy.data.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
            }
            saved.values.push_back(copy);
        }
        // The list is flat: the top key and all keys below it lie side by side, told apart by
        // their full paths.
        tree->key.subkeys.push_back(saved);
    }
    return S_OK;
}

HRESULT InMemoryRegistry::RestoreTree(const OrvSavedTree& tree) {
    // Clearing the tree first removes keys and values added since it was saved, which writing the
    // saved ones back would leave in place.
    DeleteTree(Fold(FullPath(tree.root, tree.key.name)));
    if (!tree.existed) return S_OK;
    for (const OrvSavedKey& saved : tree.key.subkeys) {
        Key& entry = keys_[Fold(saved.name)];
        entry.path = saved.name;
        for (const OrvSavedValue& copy : saved.values) {
            Value& value = entry.values[Fold(copy.name)];
            value.name = copy.name;
            value.data = OrvRegistryOperation();
            value.data.action = OrvRegistryAction::SetValue;
            value.data.valueName = copy.name;
            std::wstring text;
            // Joins two bytes to a character, low byte first, the reverse of SaveTree: 31 00 gives
            // the digit 1.
            for (std::size_t i = 0; i + 1 < copy.data.size(); i += 2) {
                text.push_back(static_cast<wchar_t>(copy.data[i] | (copy.data[i + 1] << 8)));
            }
            if (copy.type == 4) {
                value.data.type = OrvRegistryValueType::Dword;
                value.data.number = static_cast<DWORD>(std::stoul(text));
            } else {
                value.data.text = text;
            }
        }
    }
    return S_OK;
}

void InMemoryRegistry::DeleteTree(const std::wstring& folded) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        // Erasing returns the iterator to the following entry, so the loop never steps from an
        // erased one.
        it = (it->first == folded || IsBelow(it->first, folded)) ? keys_.erase(it) : std::next(it);
    }
}

// A key that does not exist is not empty here, and neither is one that has values or any key below
// it.
bool InMemoryRegistry::IsEmpty(const std::wstring& folded) const {
    const auto found = keys_.find(folded);
    if (found == keys_.end() || !found->second.values.empty()) return false;
    for (const auto& entry : keys_) {
        if (IsBelow(entry.first, folded)) return false;
    }
    return true;
}

// Both arguments must be folded already, as Carry does. Only subkeys matter: a key with values but
// no subkeys counts as unused.
bool InMemoryRegistry::InUse(const std::wstring& folded, const std::wstring& removable) const {
    const std::wstring list = L"\\" + removable + L"\\";
    for (const auto& entry : keys_) {
        if (!IsBelow(entry.first, folded)) continue;
        const std::wstring name = entry.first.substr(folded.size() + 1);
        if (name.find(L'\\') != std::wstring::npos) continue;  // not directly below
        if (list.find(L"\\" + name + L"\\") == std::wstring::npos) return true;
    }
    return false;
}

std::vector<std::string> InMemoryRegistry::Dump() const {
    std::vector<std::string> lines;
    for (const auto& [folded, key] : keys_) {
        lines.push_back(Narrow(key.path));
        for (const auto& [foldedName, value] : key.values) {
            std::string line = Narrow(key.path) + " [" +
                               (value.name.empty() ? std::string("(default)") : Narrow(value.name)) +
                               "] = ";
            if (value.data.type == OrvRegistryValueType::Dword) {
                line += std::to_string(value.data.number);
            } else {
                line += Narrow(value.data.text);
            }
            lines.push_back(line);
        }
    }
    // The map is ordered by folded paths; sorting the finished lines orders them by their actual
    // spelling, so equal contents give equal dumps.
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool InMemoryRegistry::HasKey(OrvRegistryRoot root, const std::wstring& key) const {
    return keys_.count(Fold(FullPath(root, key))) != 0;
}

}  // namespace orvtest
