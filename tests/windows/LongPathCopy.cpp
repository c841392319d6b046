#include "LongPathCopy.h"

#include "ModulePaths.h"
#include "RegistryReading.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

namespace orvtest {

namespace {

std::wstring CopiesFolder() { return ProgramFolder() + L"long-paths"; }

// Below MAX_PATH or beyond it: folder is in the "\\?\" form.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

void RemovePathLengthCopies() { RemoveTree(L"\\\\?\\" + CopiesFolder()); }

std::wstring CopyAtPathLength(const std::wstring& file, std::size_t length) {
    std::wstring folder = CopiesFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + std::to_wstring(length);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::size_t tail = 1 + file.size();
    EXPECT_LT(folder.size() + 2 + tail, length) << "the build folder is too deep for this test";
    // Folder names of at most 100 characters, as every file system takes;
    // what is left for the last one is never a single backslash. Beyond
    // MAX_PATH only the "\\?\" form of a path creates anything.
    for (std::size_t remaining = length - folder.size() - tail; remaining > 0;) {
        std::size_t name = remaining - 1 > 100 ? 100 : remaining - 1;
        if (remaining - 1 - name == 1) --name;
        folder += L"\\" + std::wstring(name, L'x');
        remaining -= name + 1;
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
    }
    const std::wstring path = folder + L"\\" + file;
    EXPECT_EQ(length, path.size());
    EXPECT_TRUE(
        CopyFileW(BuiltModulePath(file.c_str()).c_str(), (L"\\\\?\\" + path).c_str(), FALSE))
        << Narrow(path);
    return path;
}

}  // namespace orvtest
