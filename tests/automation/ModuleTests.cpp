// What OrvEventLogAuto.dll carries: the build's version in its version
// resource, its assembly manifest with the reader's class and program ids,
// and the type library with the right id as TYPELIB 1.
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"
#include "tests/windows/ModulePaths.h"
#include "tests/windows/VersionResource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::wstring ModulePath() { return orvtest::BuiltModulePath(L"OrvEventLogAuto.dll"); }

TEST(Module, TheVersionResourceNamesTheBuildAndSelfRegistration) {
    std::string block = orvtest::VersionBlock(ModulePath());
    // Fatal, since the lookups below need a block to search.
    ASSERT_FALSE(block.empty()) << "no version resource";
    const std::string version = ORV_TEST_VERSION;
    using Text = std::optional<std::wstring>;
    // The conversion widens char by char, which suits a plain ASCII version. Comparing as optional
    // makes a missing string a mismatch rather than an error.
    const Text wideVersion = std::wstring(version.begin(), version.end());
    EXPECT_EQ(wideVersion, orvtest::VersionString(block, L"FileVersion"));
    EXPECT_EQ(wideVersion, orvtest::VersionString(block, L"ProductVersion"));
    EXPECT_EQ(Text(L"OrvEventLogAuto.dll"), orvtest::VersionString(block, L"OriginalFilename"));
    EXPECT_EQ(Text(L""), orvtest::VersionString(block, L"OLESelfRegister"));
}

TEST(Module, TheAssemblyManifestNamesTheReader) {
    // Mapped as data, the DLL gives access to its resources without its entry point being run.
    const HMODULE module =
        LoadLibraryExW(ModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    std::string manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        // LockResource points into the mapped module, so the bytes are copied before FreeLibrary.
        // If the resource is not found, manifest stays empty and the searches below fail.
        manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                        SizeofResource(module, found));
    }
    FreeLibrary(module);
    // The search is for exact text, so attribute order and spacing in the manifest count as well
    // as the values.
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
    // REGKIND_NONE loads the library without registering it, so the test leaves the registry
    // alone.
    ASSERT_EQ(S_OK, LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.put()));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(LIBID_OrvEventLog, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    // The expected system kind follows the test's own pointer size: 8 bytes expects SYS_WIN64,
    // otherwise SYS_WIN32.
    EXPECT_EQ(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, attr->syskind);
    // The library allocated attr and must take it back; the checks above are non-fatal so that
    // this is reached.
    library->ReleaseTLibAttr(attr);
    OrvBstr name;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"OrvEventLog"), name.get());
}

}  // namespace
