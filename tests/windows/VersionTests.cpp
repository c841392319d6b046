// The one version of the build, and its processor architecture, where they
// are written into what we ship: the version resource of every binary, with
// the product's one name, maker and copyright line; the DLLs' assembly
// manifests, the module's dependency manifest and the client manifest. The
// build hands the test its version (ORV_TEST_VERSION), its processor
// architecture (ORV_TEST_ARCHITECTURE) and the product's texts
// (ORV_TEST_PRODUCT_NAME, ...). And orvlog carries no manifest of its own.
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "VersionResource.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace orvtest;

namespace {

const std::string kVersion = ORV_TEST_VERSION;
const std::string kArchitecture = ORV_TEST_ARCHITECTURE;

// The four parts of kVersion, as a version resource holds them.
void VersionParts(DWORD* most, DWORD* least) {
    unsigned parts[4] = {};
    char dot = 0;
    std::istringstream in(kVersion);
    in >> parts[0] >> dot >> parts[1] >> dot >> parts[2] >> dot >> parts[3];
    ASSERT_TRUE(in && in.eof()) << kVersion << " has not four parts";
    *most = parts[0] << 16 | parts[1];
    *least = parts[2] << 16 | parts[3];
}

// The exact identity element that names the assembly in each manifest.
std::string Identity(const char* name) {
    return std::string("<assemblyIdentity type=\"win32\" name=\"") + name + "\" version=\"" +
           kVersion + "\" processorArchitecture=\"" + kArchitecture + "\"/>";
}

std::string ManifestResource(const wchar_t* dll, WORD id) {
    const HMODULE module =
        LoadLibraryExW((BuiltModulePath(dll)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "(cannot load)";
    std::string bytes = "(no manifest)";
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(24))) {
        HGLOBAL loaded = LoadResource(module, found);
        bytes.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
}

// One string of the resource's US English table, narrow to compare with
// the build's texts; "(none)" when it is missing.
std::string VersionText(std::string& block, const wchar_t* name) {
    const std::optional<std::wstring> value = VersionString(block, name);
    return value ? Narrow(*value) : "(none)";
}

// Every binary we ship, and whether regsvr32 registers it.
const struct {
    const wchar_t* file;
    bool selfRegistering;
} kShippedBinaries[] = {
    {L"OrvEventLog.dll", true},   {L"OrvControllerSim.dll", true},
    {L"OrvEventLogPS.dll", true}, {L"OrvControllerSimPS.dll", true},
    {L"OrvEventLogAuto.dll", true}, {L"orvlog.exe", false},
};

TEST(Version, EveryShippedBinaryCarriesItWithTheProductsTexts) {
    DWORD most = 0;
    DWORD least = 0;
    ASSERT_NO_FATAL_FAILURE(VersionParts(&most, &least));
    for (const auto& binary : kShippedBinaries) {
        SCOPED_TRACE(Narrow(binary.file));
        std::string block = VersionBlock(BuiltModulePath(binary.file));
        ASSERT_FALSE(block.empty()) << "no version resource";
        const VS_FIXEDFILEINFO* fixed = FixedVersionInfo(block);
        ASSERT_NE(nullptr, fixed);
        EXPECT_EQ(most, fixed->dwFileVersionMS);
        EXPECT_EQ(least, fixed->dwFileVersionLS);
        EXPECT_EQ(most, fixed->dwProductVersionMS);
        EXPECT_EQ(least, fixed->dwProductVersionLS);
        EXPECT_EQ(static_cast<DWORD>(binary.selfRegistering ? VFT_DLL : VFT_APP),
                  fixed->dwFileType);
        EXPECT_EQ(kVersion, VersionText(block, L"FileVersion"));
        EXPECT_EQ(kVersion, VersionText(block, L"ProductVersion"));
        EXPECT_EQ(ORV_TEST_PRODUCT_NAME, VersionText(block, L"ProductName"));
        EXPECT_EQ(ORV_TEST_COMPANY_NAME, VersionText(block, L"CompanyName"));
        EXPECT_EQ(ORV_TEST_LEGAL_COPYRIGHT, VersionText(block, L"LegalCopyright"));
        EXPECT_EQ(Narrow(binary.file), VersionText(block, L"OriginalFilename"));
        EXPECT_NE("", VersionText(block, L"FileDescription"));
        EXPECT_EQ(binary.selfRegistering ? "" : "(none)",
                  VersionText(block, L"OLESelfRegister"));
    }
}

TEST(Version, EveryManifestNamesTheAssemblyWithItAndTheArchitecture) {
    static const struct {
        const wchar_t* dll;
        WORD id;
        const char* assembly;
    } kManifests[] = {
        {L"OrvEventLog.dll", 1, "OrvEventLog"},
        {L"OrvEventLog.dll", 2, "OrvEventLog"},
        {L"OrvControllerSim.dll", 1, "OrvControllerSim"},
    };
    for (const auto& m : kManifests) {
        SCOPED_TRACE(testing::Message() << Narrow(m.dll) << " manifest " << m.id);
        const std::string manifest = ManifestResource(m.dll, m.id);
        EXPECT_NE(std::string::npos, manifest.find(Identity(m.assembly))) << manifest;
    }
}

TEST(Version, TheClientManifestDependsOnBothAssembliesOfThisBuild) {
    std::ifstream file(Narrow(ProgramFolder() + L"..\\manifests\\client.exe.manifest"));
    ASSERT_TRUE(file.good());
    std::ostringstream text;
    text << file.rdbuf();
    const std::string manifest = text.str();
    for (const char* assembly : {"OrvEventLog", "OrvControllerSim"}) {
        SCOPED_TRACE(assembly);
        EXPECT_NE(std::string::npos,
                  manifest.find("<dependentAssembly>\n      " + Identity(assembly)))
            << manifest;
    }
}

// A manifest bundled into orvlog would name the simulator's assembly, and
// the simulator would then answer in place of a real connection component
// registered on the machine: orvlog uses the registry unless its user puts a
// manifest beside it.
TEST(Version, OrvlogCarriesNoManifest) {
    const HMODULE orvlog = LoadLibraryExW(BuiltModulePath(L"orvlog.exe").c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, orvlog);
    for (WORD id : {1, 2, 3}) {
        EXPECT_EQ(nullptr, FindResourceW(orvlog, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(24)))
            << "manifest " << id;
    }
    FreeLibrary(orvlog);
}

}  // namespace
