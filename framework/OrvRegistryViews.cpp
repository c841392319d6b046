#include "framework/OrvRegistryViews.h"

#include <cwchar>

#include "framework/OrvWin32Registry.h"

namespace {

// What opens the other architecture's view; 0 when there is none.
REGSAM OtherViewAccess() {
#ifdef _WIN64
    return KEY_WOW64_32KEY;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? KEY_WOW64_64KEY : 0;
#endif
}

bool StartsWithFolded(const std::wstring& text, const wchar_t* prefix) {
    const std::size_t length = std::wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// How much of key leads up to the class registrations: nothing below the
// classes root, "Software\Classes\" below a user's or the machine's key.
// False for a key outside the class registrations.
bool ClassesPrefixLength(HKEY root, const std::wstring& key, std::size_t* length) {
    static const wchar_t kClasses[] = L"Software\\Classes\\";
    if (root == HKEY_CLASSES_ROOT) {
        *length = 0;
        return true;
    }
    if ((root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE) &&
        StartsWithFolded(key, kClasses)) {
        *length = std::wcslen(kClasses);
        return true;
    }
    return false;
}

// The keys that each view has a copy of; every other class registration
// key is shared.
bool IsPerViewKey(const std::wstring& classesKey) {
    for (const wchar_t* perView : {L"CLSID", L"Interface"}) {
        const std::size_t length = std::wcslen(perView);
        if (StartsWithFolded(classesKey, perView) &&
            (classesKey.size() == length || classesKey[length] == L'\\')) {
            return true;
        }
    }
    return false;
}

// The default value of classKey\InprocServer32 in the given view.
bool ReadServer(HKEY root, const std::wstring& classKey, REGSAM view, std::wstring* server) {
    OrvRegistryKey key;
    if (RegOpenKeyExW(root, (classKey + L"\\InprocServer32").c_str(), 0, KEY_READ | view,
                      key.put()) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t path[MAX_PATH + 1] = {};
    DWORD bytes = sizeof(path) - sizeof(wchar_t);
    if (RegGetValueW(key.get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, path, &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    *server = path;
    return true;
}

// The other view registers the class when its copy of the class key names a
// server file of its own. Where a part of the registry is not split into
// views (Wine does not split a user's classes), both views show the one key,
// which names the file of this registration, or is gone with it.
bool OtherViewRegisters(HKEY root, const std::wstring& classKey, REGSAM otherView) {
    std::wstring ownServer, otherServer;
    if (!ReadServer(root, classKey, otherView, &otherServer)) return false;
    if (!ReadServer(root, classKey, 0, &ownServer)) return true;
    return _wcsicmp(ownServer.c_str(), otherServer.c_str()) != 0;
}

}  // namespace

bool OrvOtherRegistryViewNeedsKey(HKEY root, const std::wstring& key,
                                  const std::vector<std::wstring>& classIds) {
    const REGSAM otherView = OtherViewAccess();
    std::size_t prefix = 0;
    if (!otherView || !ClassesPrefixLength(root, key, &prefix) ||
        IsPerViewKey(key.substr(prefix))) {
        return false;
    }
    const std::wstring classes = key.substr(0, prefix) + L"CLSID\\";
    for (const std::wstring& id : classIds) {
        if (OtherViewRegisters(root, classes + id, otherView)) return true;
    }
    // A program id names its class in the default value of its CLSID subkey.
    wchar_t clsid[64] = {};
    DWORD bytes = sizeof(clsid);
    if (RegGetValueW(root, (key + L"\\CLSID").c_str(), nullptr, RRF_RT_REG_SZ, nullptr, clsid,
                     &bytes) != ERROR_SUCCESS) {
        return false;
    }
    return OtherViewRegisters(root, classes + clsid, otherView);
}
