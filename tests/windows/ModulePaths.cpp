/*
 * Asks the loader for a module's full path and derives the rest from it: the program's own file
 * gives its folder, and the folder gives the path of a DLL beside it.
 */
#include "ModulePaths.h"

#include <algorithm>
#include <cwctype>

namespace orvtest {

namespace {

// Long enough for the deep folders that the long-path tests make.
constexpr DWORD kPathCapacity = MAX_PATH * 4;

std::wstring FileOf(HMODULE module) {
    wchar_t path[kPathCapacity] = {};
    const DWORD length = GetModuleFileNameW(module, path, kPathCapacity);
    return std::wstring(path, length);
}

}  // namespace

std::wstring ProgramFile() { return FileOf(nullptr); }

std::wstring ProgramFolder() {
    std::wstring path = ProgramFile();
    // Keeps the last separator, because BuiltModulePath appends the file name directly. Without a
    // separator, npos + 1 is 0 and the path becomes empty.
    path.erase(path.find_last_of(L"\\/") + 1);
    return path;
}

std::wstring BuiltModulePath(const wchar_t* file) { return ProgramFolder() + file; }

std::wstring LoadedModulePath(const wchar_t* module) {
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded ? FileOf(loaded) : L"(not loaded)";
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Sizes are compared first, as std::equal reads b for the whole length of a.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace orvtest
