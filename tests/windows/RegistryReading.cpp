#include "RegistryReading.h"

#include "OrvEventLog.h"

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

std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name,
                                       HKEY root, REGSAM view) {
    OpenKey open(root, key, view);
    if (!open.get()) return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    const wchar_t* valueName = name.empty() ? nullptr : name.c_str();
    if (RegQueryValueExW(open.get(), valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(open.get(), valueName, nullptr, &type,
                         reinterpret_cast<BYTE*>(&text[0]), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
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
