/*
 * Reads keys and values back from the registry so that tests can check them, or compare whole
 * trees before and after a change. Each read opens its key through a small holder that closes the
 * handle when it goes out of scope. One path fetches a single string and checks its stored form to
 * the byte; the others test for a key, enumerate names or flatten a subtree into lines. Enumerated
 * results are sorted, so two readings of the same content compare equal whatever order the
 * registry lists it in.
 */
#include "RegistryReading.h"

#include "OrvEventLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvtest {

namespace {

class OpenKey {
public:
    OpenKey(HKEY root, const std::wstring& path, REGSAM view = 0) {
        // An open that fails for whatever reason leaves the handle null, so callers see a key they
        // may not read just as a missing one.
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    // A copy would close the same handle twice.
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
    // The first query passes no buffer and only learns the size; the second fetches the data.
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
    // "Both" passes when stored as 10 bytes: five units, the only zero among them last. Stored as
    // 8 bytes it would end in "h" and be refused, as is a string with a zero in the middle. The
    // test for an empty buffer must come before back(), which needs an element.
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
        // Goes in as the buffer's capacity and comes back as the name's length without its
        // terminator, so it is set anew for each index.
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

namespace {

void AppendTree(HKEY root, const std::wstring& key, REGSAM view, std::vector<std::wstring>* lines) {
    OpenKey open(root, key, view);
    if (!open.get()) return;
    lines->push_back(key);
    std::vector<std::wstring> values;
    DWORD count = 0, longestName = 0, longestData = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(open.get(), nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, &count, &longestName, &longestData,
                                              nullptr, nullptr));
    // The longest name is reported without its terminator, hence one more; the extra data byte
    // keeps that buffer from being empty when no value holds data.
    std::vector<wchar_t> nameBuffer(longestName + 1);
    std::vector<BYTE> dataBuffer(longestData + 1);
    for (DWORD i = 0; i < count; ++i) {
        wchar_t* name = nameBuffer.data();
        BYTE* data = dataBuffer.data();
        DWORD length = static_cast<DWORD>(nameBuffer.size());
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(dataBuffer.size());
        if (RegEnumValueW(open.get(), i, name, &length, nullptr, &type, data, &bytes) !=
            ERROR_SUCCESS) {
            ADD_FAILURE() << "a value of a key could not be read";
            break;
        }
        std::wstring line = key + L" [" + std::wstring(name, length) + L"] " +
                            std::to_wstring(type) + L": ";
        // The stored terminator goes into the line too: "Both" in 10 bytes appends five units, so
        // the same text stored without it gives a different line.
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            line.append(reinterpret_cast<const wchar_t*>(data), bytes / sizeof(wchar_t));
        } else {
            static const wchar_t kHex[] = L"0123456789abcdef";
            // Bytes are written in stored order, high digit first: the DWORD 0xDEADBEEF,
            // little-endian in the registry, reads efbeadde.
            for (DWORD b = 0; b < bytes; ++b) {
                line += kHex[data[b] >> 4];
                line += kHex[data[b] & 15];
            }
        }
        values.push_back(line);
    }
    std::sort(values.begin(), values.end());
    lines->insert(lines->end(), values.begin(), values.end());
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(open.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        subkeys.emplace_back(name, length);
    }
    std::sort(subkeys.begin(), subkeys.end());
    // Depth first: a key's own values come before its subkeys, and each subkey's whole block ends
    // before the next begins.
    for (const std::wstring& subkey : subkeys) AppendTree(root, key + L"\\" + subkey, view, lines);
}

}  // namespace

std::vector<std::wstring> RegistryTree(HKEY root, const std::wstring& key, REGSAM view) {
    std::vector<std::wstring> lines;
    AppendTree(root, key, view, &lines);
    return lines;
}

std::wstring Braced(REFGUID guid) {
    // 38 characters and the terminator: 32 hexadecimal digits, four hyphens and two braces.
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

std::wstring ClassKey() { return L"CLSID\\" + Braced(CLSID_OrvEventLog); }

}  // namespace orvtest
