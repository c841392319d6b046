#include "RegistryReading.h"

#include "OrvEventLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

namespace orvtest {

namespace {

class OpenKey {
public:
    OpenKey(HKEY root, const std::wstring& path, REGSAM view = 0) {
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

std::wstring ReadStringValue(const std::wstring& key, const wchar_t* name, LONG* status,
                             HKEY root, REGSAM view) {
    OpenKey open(root, key, view);
    if (!open.get()) {
        *status = ERROR_FILE_NOT_FOUND;
        return L"";
    }
    DWORD type = 0;
    DWORD bytes = 0;
    *status = RegQueryValueExW(open.get(), name, nullptr, &type, nullptr, &bytes);
    if (*status != ERROR_SUCCESS) return L"";
    // Exactly the stored bytes, no slack: a string must bring its own
    // terminator, counted in its size, as the registry's readers expect.
    std::vector<wchar_t> stored(bytes / sizeof(wchar_t));
    DWORD read = bytes;
    *status = RegQueryValueExW(open.get(), name, nullptr, &type,
                               reinterpret_cast<BYTE*>(stored.data()), &read);
    if (*status != ERROR_SUCCESS) return L"";
    if (type != REG_SZ || read != bytes || bytes % sizeof(wchar_t) != 0 || stored.empty() ||
        stored.back() != L'\0' ||
        std::find(stored.begin(), stored.end(), L'\0') != stored.end() - 1) {
        *status = ERROR_INVALID_DATA;
        return L"";
    }
    return std::wstring(stored.data(), stored.size() - 1);
}

std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name,
                                       HKEY root, REGSAM view) {
    LONG status = ERROR_SUCCESS;
    std::wstring text =
        ReadStringValue(key, name.empty() ? nullptr : name.c_str(), &status, root, view);
    if (status == ERROR_INVALID_DATA) {
        ADD_FAILURE() << "the value \"" << std::string(name.begin(), name.end())
                      << "\" of a key is not a REG_SZ holding one string with its terminator";
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    return text;
}

bool KeyExists(const std::wstring& key, HKEY root, REGSAM view) {
    return OpenKey(root, key, view).get() != nullptr;
}

namespace {

// The names that enumerate() gives for the key, index by index, sorted.
// Both enumerators take the key, the index, a name buffer and its length,
// then four optional out-values.
template <class Enumerate>
std::vector<std::wstring> SortedNames(HKEY root, const std::wstring& key, Enumerate enumerate) {
    std::vector<std::wstring> names;
    OpenKey open(root, key);
    if (!open.get()) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (enumerate(open.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::wstring> SubkeyNames(const std::wstring& key, HKEY root) {
    return SortedNames(root, key, RegEnumKeyExW);
}

std::vector<std::wstring> ValueNames(const std::wstring& key, HKEY root) {
    return SortedNames(root, key, RegEnumValueW);
}

std::wstring Braced(REFGUID guid) {
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

std::wstring ClassKey() { return L"CLSID\\" + Braced(CLSID_OrvEventLog); }

std::wstring BuiltModulePath() {
    wchar_t exe[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
    std::wstring path(exe, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + L"OrvEventLog.dll";
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace orvtest
