// What OrvEventLogAuto.dll carries: the build's version in its version
// resource, its assembly manifest with the reader's class and program ids,
// and the type library with the right id as TYPELIB 1.
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ModulePath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\OrvEventLogAuto.dll";
}

std::wstring StringValue(const std::string& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(const_cast<char*>(block.data()), query.c_str(),
                        reinterpret_cast<void**>(&value), &length) || !value) {
        return L"(none)";
    }
    return value;
}

TEST(Module, TheVersionResourceNamesTheBuildAndSelfRegistration) {
    const std::wstring path = ModulePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, &block[0]));
    const std::string version = ORV_TEST_VERSION;
    const std::wstring wideVersion(version.begin(), version.end());
    EXPECT_EQ(wideVersion, StringValue(block, L"FileVersion"));
    EXPECT_EQ(wideVersion, StringValue(block, L"ProductVersion"));
    EXPECT_EQ(L"OrvEventLogAuto.dll", StringValue(block, L"OriginalFilename"));
    EXPECT_EQ(L"", StringValue(block, L"OLESelfRegister"));
}

TEST(Module, TheAssemblyManifestNamesTheReader) {
    const HMODULE module =
        LoadLibraryExW(ModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    std::string manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                        SizeofResource(module, found));
    }
    FreeLibrary(module);
    const std::string identity = std::string("<assemblyIdentity type=\"win32\" "
                                             "name=\"OrvEventLogAuto\" version=\"") +
                                 ORV_TEST_VERSION + "\" processorArchitecture=\"" +
                                 ORV_TEST_ARCHITECTURE + "\"/>";
    EXPECT_NE(std::string::npos, manifest.find(identity)) << manifest;
    EXPECT_NE(std::string::npos,
              manifest.find("<comClass clsid=\"{4AB253DF-C63D-4208-A744-29802063AE10}\" "
                            "threadingModel=\"Apartment\" progid=\"OrvEventLog.Reader.1\" "
                            "tlbid=\"{61400243-E9C0-4A32-B9C4-F16213693462}\""))
        << manifest;
    EXPECT_NE(std::string::npos, manifest.find("<progid>OrvEventLog.Reader</progid>"));
}

TEST(Module, TheEmbeddedTypeLibraryHasTheLibrarysId) {
    OrvComPtr<ITypeLib> library;
    ASSERT_EQ(S_OK, LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.put()));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(LIBID_OrvEventLog, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, attr->syskind);
    library->ReleaseTLibAttr(attr);
    OrvBstr name;
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"OrvEventLog"), name.get());
}

}  // namespace
