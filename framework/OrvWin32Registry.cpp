/*
 * Turns registry operations into Win32 registry calls and copies whole keys into memory and back.
 * An operation list runs through Apply, which picks the root and hands each operation to the
 * helper for its action; saving walks a key recursively with ReadTree, and restoring deletes the
 * key and replays the copy with WriteTree. The helpers pass plain Win32 status codes up, and the
 * public functions at the end turn them into HRESULTs. Handles live in OrvRegistryKey holders, so
 * early returns close them.
 */
#include "framework/OrvWin32Registry.h"

#include <cwchar>
#include <new>
#include <string_view>
#include <utility>

#include "framework/OrvAsciiText.h"
#include "framework/OrvRegistryViews.h"

namespace {

// A value outside the four roots gives null, which the callers report as an invalid argument
// before touching the registry.
HKEY RootKey(OrvRegistryRoot root) {
    switch (root) {
        case OrvRegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case OrvRegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case OrvRegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case OrvRegistryRoot::Users: return HKEY_USERS;
    }
    return nullptr;
}

// The deletions count these two codes as success, because what they should remove is already gone;
// OrvRegistryKeyExists reads them as a plain no.
bool IsMissing(LONG status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// Opens the key if it exists, otherwise creates it with any missing parents. The handle can set
// values and create subkeys but not read or enumerate; WriteTree needs the subkey right because it
// passes the handle on as the next parent.
LONG CreateKey(HKEY root, const std::wstring& path, OrvRegistryKey* key) {
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, key->put(), nullptr);
}

// A null name addresses the key's default value. The pointer otherwise belongs to the operation's
// string, so it must not outlive the operation.
const wchar_t* ValueNameOf(const OrvRegistryOperation& operation) {
    return operation.valueName.empty() ? nullptr : operation.valueName.c_str();
}

LONG SetValue(HKEY root, const OrvRegistryOperation& operation) {
    OrvRegistryKey key;
    LONG status = CreateKey(root, operation.key, &key);
    if (status != ERROR_SUCCESS) return status;
    if (operation.type == OrvRegistryValueType::Dword) {
        // The call reads raw bytes through a pointer, so the number is first put into a variable
        // of exactly DWORD size.
        const DWORD number = operation.number;
        return RegSetValueExW(key.get(), ValueNameOf(operation), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    // The size is in bytes and includes the terminator: with two-byte characters, "abc" gives (3 +
    // 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((operation.text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), ValueNameOf(operation), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(operation.text.c_str()), bytes);
}

// Opens the key rather than creating it, so deleting a value never leaves a new empty key behind.
// Both a missing key and a missing value count as done.
LONG DeleteValue(HKEY root, const OrvRegistryOperation& operation) {
    OrvRegistryKey key;
    LONG status = RegOpenKeyExW(root, operation.key.c_str(), 0, KEY_SET_VALUE, key.put());
    if (IsMissing(status)) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    status = RegDeleteValueW(key.get(), ValueNameOf(operation));
    return IsMissing(status) ? ERROR_SUCCESS : status;
}

// Removes the key itself as well as everything below it. Callers must have refused an empty path
// first, as Apply and OrvRestoreRegistryTree do.
LONG DeleteTree(HKEY root, const std::wstring& path) {
    const LONG status = RegDeleteTreeW(root, path.c_str());
    return IsMissing(status) ? ERROR_SUCCESS : status;
}

// Whether name is one of the '\\'-separated names of list, without regard to
// case (the names of our keys are ASCII).
bool IsListed(const std::wstring& list, const wchar_t* name) {
    const std::wstring_view wanted(name);
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(L'\\', start);
        if (end == std::wstring::npos) end = list.size();
        // Two separators in a row produce an empty piece, which an empty name would otherwise
        // match.
        if (!wanted.empty() &&
            orv::EqualsAsciiNoCase(std::wstring_view(list).substr(start, end - start), wanted)) {
            return true;
        }
        // Steps over the separator. For "A\B" the pieces start at 0 and 2; after the last one
        // start becomes 4, past the size of 3, and the loop ends.
        start = end + 1;
    }
    return false;
}

// Here the operation's text lists the subkeys that do not count as use. One subkey outside that
// list keeps the whole tree, and that is still a success; values are not looked at. With an empty
// list, any subkey keeps the key.
LONG DeleteTreeIfUnused(HKEY root, const OrvRegistryOperation& operation) {
    {
        OrvRegistryKey key;
        LONG status = RegOpenKeyExW(root, operation.key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS,
                                    key.put());
        if (IsMissing(status)) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];  // the longest name a key can have, and its end
            // Must be set again on each turn: the call replaces it with the length of the name
            // found, so after a 3-character name the next call would be told the buffer holds only
            // 3.
            DWORD length = 256;
            status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr,
                                   nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) return status;
            if (!IsListed(operation.text, name)) return ERROR_SUCCESS;  // still in use
        }
    }
    return DeleteTree(root, operation.key);
}

LONG DeleteKeyIfEmpty(HKEY root, const std::wstring& path) {
    OrvRegistryKey key;
    LONG status = RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put());
    if (IsMissing(status)) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    DWORD subkeys = 0, values = 0;
    status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                              &values, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // Values have to be checked here, since RegDeleteKeyW refuses a key with subkeys but would
    // delete one that still has values.
    if (subkeys || values) return ERROR_SUCCESS;
    status = RegDeleteKeyW(root, path.c_str());
    return IsMissing(status) ? ERROR_SUCCESS : status;
}

// The class ids ("{...}") of the class keys that the operations name, below
// the classes root or a user's or the machine's Software\Classes.
std::vector<std::wstring> ClassIdsOf(const std::vector<OrvRegistryOperation>& operations) {
    static const wchar_t* const kPrefixes[] = {L"CLSID\\", L"Software\\Classes\\CLSID\\"};
    // A GUID in text form: 32 hex digits, 4 hyphens and 2 braces.
    constexpr std::size_t kBracedLength = 38;
    std::vector<std::wstring> ids;
    for (const OrvRegistryOperation& operation : operations) {
        for (const wchar_t* prefix : kPrefixes) {
            const std::size_t length = wcslen(prefix);
            // The length check guarantees a full id after the prefix: "CLSID\" has 6 characters,
            // so the path needs at least 44. Longer paths, naming a key below the class, yield the
            // same id.
            if (operation.key.size() < length + kBracedLength ||
                _wcsnicmp(operation.key.c_str(), prefix, length) != 0) {
                continue;
            }
            const std::wstring id = operation.key.substr(length, kBracedLength);
            // Ids differing only in case are one class; the first spelling is kept.
            bool known = false;
            for (const std::wstring& seen : ids) known = known || _wcsicmp(seen.c_str(), id.c_str()) == 0;
            if (!known) ids.push_back(id);
        }
    }
    return ids;
}

LONG Apply(const OrvRegistryOperation& operation, const std::vector<std::wstring>& classIds) {
    const HKEY root = RootKey(operation.root);
    if (!root) return ERROR_INVALID_PARAMETER;
    // An empty path would name the root itself: nothing of ours is ever that.
    if (operation.key.empty()) return ERROR_INVALID_PARAMETER;
    // Only DeleteTree asks about the other architecture; the two conditional deletions decide from
    // the key's own contents.
    switch (operation.action) {
        case OrvRegistryAction::DeleteTree:
            // The registration of the other architecture still stands on it.
            if (OrvOtherRegistryViewNeedsKey(root, operation.key, classIds)) return ERROR_SUCCESS;
            return DeleteTree(root, operation.key);
        case OrvRegistryAction::CreateKey: {
            OrvRegistryKey key;
            return CreateKey(root, operation.key, &key);
        }
        case OrvRegistryAction::SetValue: return SetValue(root, operation);
        case OrvRegistryAction::DeleteValue: return DeleteValue(root, operation);
        case OrvRegistryAction::DeleteTreeIfUnused: return DeleteTreeIfUnused(root, operation);
        case OrvRegistryAction::DeleteKeyIfEmpty: return DeleteKeyIfEmpty(root, operation.key);
    }
    return ERROR_INVALID_PARAMETER;
}

// --- saving and restoring ------------------------------------------------------

LONG ReadValues(HKEY key, std::vector<OrvSavedValue>* values) {
    DWORD count = 0, longestName = 0, longestData = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &count, &longestName, &longestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The reported name length leaves out the terminator, hence one more. The extra data byte
    // keeps the buffer from being empty when no value has data.
    std::vector<wchar_t> name(longestName + 1);
    std::vector<unsigned char> data(longestData + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Both lengths go in as capacities and come back as actual sizes, so they are reset for
        // every value.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        OrvSavedValue value;
        status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &value.type,
                               data.data(), &dataLength);
        if (status != ERROR_SUCCESS) return status;
        value.name.assign(name.data(), nameLength);
        value.data.assign(data.data(), data.data() + dataLength);
        values->push_back(std::move(value));
    }
    return ERROR_SUCCESS;
}

// Reads a key's values, then its subkeys depth first, holding one open handle per level. A failure
// leaves saved partly filled, so the caller must discard it.
LONG ReadTree(HKEY key, OrvSavedKey* saved, int depth) {
    // Registry keys nest at most 512 deep.
    if (depth > 512) return ERROR_INVALID_DATA;
    LONG status = ReadValues(key, &saved->values);
    if (status != ERROR_SUCCESS) return status;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;
        OrvSavedKey child;
        child.name.assign(name, length);
        OrvRegistryKey open;
        status = RegOpenKeyExW(key, child.name.c_str(), 0, KEY_READ, open.put());
        if (status != ERROR_SUCCESS) return status;
        status = ReadTree(open.get(), &child, depth + 1);
        if (status != ERROR_SUCCESS) return status;
        saved->subkeys.push_back(std::move(child));
    }
}

// The top key's name is its full path below the root, while each child's is a single name relative
// to the handle of its parent.
LONG WriteTree(HKEY parent, const OrvSavedKey& saved) {
    OrvRegistryKey key;
    LONG status = CreateKey(parent, saved.name, &key);
    if (status != ERROR_SUCCESS) return status;
    for (const OrvSavedValue& value : saved.values) {
        // Type and bytes go back exactly as read, with no terminator added, unlike in SetValue.
        status = RegSetValueExW(key.get(), value.name.empty() ? nullptr : value.name.c_str(), 0,
                                value.type, value.data.empty() ? nullptr : value.data.data(),
                                static_cast<DWORD>(value.data.size()));
        if (status != ERROR_SUCCESS) return status;
    }
    for (const OrvSavedKey& child : saved.subkeys) {
        status = WriteTree(key.get(), child);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

}  // namespace

HRESULT OrvApplyRegistryOperations(const std::vector<OrvRegistryOperation>& operations,
                                   OrvRegistryObserver* observer) {
    try {
        // Collected from the whole list before anything runs, so an early deletion also takes
        // account of classes that only later operations name.
        const std::vector<std::wstring> classIds = ClassIdsOf(operations);
        for (const OrvRegistryOperation& operation : operations) {
            if (observer) {
                const HRESULT hr = observer->Before(operation);
                // An observer's failure stops the run before this operation; those already carried
                // out stay in effect.
                if (FAILED(hr)) return hr;
            }
            const LONG status = Apply(operation, classIds);
            if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT OrvRegistryKeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists) {
    const HKEY rootKey = RootKey(root);
    if (!rootKey || !exists) return E_INVALIDARG;
    OrvRegistryKey open;
    const LONG status = RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_QUERY_VALUE, open.put());
    *exists = status == ERROR_SUCCESS;
    // For other failures, such as denied access, exists is false too, so the result must be
    // checked before relying on it.
    return *exists || IsMissing(status) ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT OrvSaveRegistryTree(OrvRegistryRoot root, const std::wstring& key, OrvSavedTree* tree) {
    const HKEY rootKey = RootKey(root);
    if (!rootKey || !tree || key.empty()) return E_INVALIDARG;
    try {
        // Built locally and moved out only on success, so a failed save leaves the caller's tree
        // untouched.
        OrvSavedTree result;
        result.root = root;
        result.key.name = key;
        OrvRegistryKey open;
        LONG status = RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_READ, open.put());
        if (IsMissing(status)) {
            *tree = std::move(result);
            return S_OK;
        }
        if (status == ERROR_SUCCESS) status = ReadTree(open.get(), &result.key, 0);
        if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
        // Set only after the whole key was read; it is what makes a restore write the key again
        // instead of just deleting it.
        result.existed = true;
        *tree = std::move(result);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT OrvRestoreRegistryTree(const OrvSavedTree& tree) {
    const HKEY root = RootKey(tree.root);
    if (!root || tree.key.name.empty()) return E_INVALIDARG;
    // Not through DeleteTree above: the copy saved here is what both views
    // had, so it goes back whole whatever the other view registers.
    LONG status = DeleteTree(root, tree.key.name);
    // Nothing is written unless the deletion succeeded, so old and saved contents never mix.
    if (status == ERROR_SUCCESS && tree.existed) status = WriteTree(root, tree.key);
    return HRESULT_FROM_WIN32(status);
}
