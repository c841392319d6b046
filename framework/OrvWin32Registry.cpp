#include "framework/OrvWin32Registry.h"

#include <cwchar>
#include <string_view>

#include "framework/OrvAsciiText.h"
#include "framework/OrvRegistryViews.h"

namespace {

HKEY RootKey(OrvRegistryRoot root) {
    switch (root) {
        case OrvRegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case OrvRegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case OrvRegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        case OrvRegistryRoot::Users: return HKEY_USERS;
    }
    return nullptr;
}

bool IsMissing(LONG status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

LONG CreateKey(HKEY root, const std::wstring& path, OrvRegistryKey* key) {
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, key->put(), nullptr);
}

const wchar_t* ValueNameOf(const OrvRegistryOperation& operation) {
    return operation.valueName.empty() ? nullptr : operation.valueName.c_str();
}

LONG SetValue(HKEY root, const OrvRegistryOperation& operation) {
    OrvRegistryKey key;
    LONG status = CreateKey(root, operation.key, &key);
    if (status != ERROR_SUCCESS) return status;
    if (operation.type == OrvRegistryValueType::Dword) {
        const DWORD number = operation.number;
        return RegSetValueExW(key.get(), ValueNameOf(operation), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    const DWORD bytes = static_cast<DWORD>((operation.text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), ValueNameOf(operation), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(operation.text.c_str()), bytes);
}

LONG DeleteValue(HKEY root, const OrvRegistryOperation& operation) {
    OrvRegistryKey key;
    LONG status = RegOpenKeyExW(root, operation.key.c_str(), 0, KEY_SET_VALUE, key.put());
    if (IsMissing(status)) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    status = RegDeleteValueW(key.get(), ValueNameOf(operation));
    return IsMissing(status) ? ERROR_SUCCESS : status;
}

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
        if (!wanted.empty() &&
            orv::EqualsAsciiNoCase(std::wstring_view(list).substr(start, end - start), wanted)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

LONG DeleteTreeIfUnused(HKEY root, const OrvRegistryOperation& operation) {
    {
        OrvRegistryKey key;
        LONG status = RegOpenKeyExW(root, operation.key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS,
                                    key.put());
        if (IsMissing(status)) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];  // the longest name a key can have, and its end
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

LONG Apply(const OrvRegistryOperation& operation) {
    const HKEY root = RootKey(operation.root);
    if (!root) return ERROR_INVALID_PARAMETER;
    // An empty path would name the root itself: nothing of ours is ever that.
    if (operation.key.empty()) return ERROR_INVALID_PARAMETER;
    switch (operation.action) {
        case OrvRegistryAction::DeleteTree:
            // The registration of the other architecture still stands on it.
            if (OrvOtherRegistryViewNeedsKey(root, operation.key)) return ERROR_SUCCESS;
            return DeleteTree(root, operation.key);
        case OrvRegistryAction::CreateKey: {
            OrvRegistryKey key;
            return CreateKey(root, operation.key, &key);
        }
        case OrvRegistryAction::SetValue: return SetValue(root, operation);
        case OrvRegistryAction::DeleteValue: return DeleteValue(root, operation);
        case OrvRegistryAction::DeleteTreeIfUnused: return DeleteTreeIfUnused(root, operation);
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace

HRESULT OrvApplyRegistryOperations(const std::vector<OrvRegistryOperation>& operations) {
    for (const OrvRegistryOperation& operation : operations) {
        const LONG status = Apply(operation);
        if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}
