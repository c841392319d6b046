/*
 * Loads a file's version resource into a string used as a raw byte buffer, which the two lookups
 * then query in place.
 */
#include "VersionResource.h"

namespace orvtest {

std::string VersionBlock(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::string block(size, '\0');
    // Without the clear, a failed read would leave a non-empty block that passes the lookups'
    // empty checks.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, &block[0])) block.clear();
    return block;
}

// The result points into block, so it is valid only while block lives unchanged.
const VS_FIXEDFILEINFO* FixedVersionInfo(std::string& block) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (block.empty() ||
        !VerQueryValueW(&block[0], L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        return nullptr;
    }
    return fixed;
}

// Copies the text out, so the result outlives block.
std::optional<std::wstring> VersionString(std::string& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (block.empty() ||
        !VerQueryValueW(&block[0], query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        !value) {
        return std::nullopt;
    }
    // An empty string may come back as a length of 0 with no terminator.
    return length == 0 ? std::wstring() : std::wstring(value);
}

}  // namespace orvtest
