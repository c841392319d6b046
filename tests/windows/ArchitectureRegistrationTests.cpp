// Both architectures' servers in one 64-bit prefix: the 32-bit build's DLLs
// registered by the 32-bit regsvr32, this build's by the 64-bit one. Each
// view of the registry names its own build's files, the keys that the views
// share (program ids, the type library) serve both, and removing either
// build's registration leaves the other whole. A DLL given to the regsvr32
// of the other architecture never lands in that regsvr32's view.
//
// Every test starts and ends with nothing of ours registered in either view.
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "connection/OrvConnection.h"
#include "OrvEventLog.h"
#include "tests/orvlog/ChildProcess.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

enum class Arch { X86, X64 };

const char* NameOf(Arch arch) { return arch == Arch::X86 ? "x86" : "x64"; }
Arch Other(Arch arch) { return arch == Arch::X86 ? Arch::X64 : Arch::X86; }
REGSAM ViewOf(Arch arch) { return arch == Arch::X86 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

struct Server {
    const wchar_t* file;
    const CLSID* clsid;
    std::vector<std::wstring> progIds;  // the versioned one first
    std::wstring appId;                 // under which the DLL surrogate serves it
    std::wstring name;                  // the application id's description
};

const Server kServers[] = {
    {L"OrvEventLog.dll", &CLSID_OrvEventLog,
     {L"OrvEventLog.OrvEventLog.1", L"OrvEventLog.OrvEventLog"},
     L"{006433C9-3731-4B13-8301-B0D3BC72D054}", L"OrvEventLog"},
    {L"OrvControllerSim.dll", &CLSID_OrvConnection,
     {L"OrvControllerSim.ControllerSim.1", L"OrvControllerSim.ControllerSim"},
     L"{08563341-261D-40D6-86DA-55985BE78A42}", L"OrvControllerSim"},
};

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    return std::wstring(full, length);
}

// The folder of each build's DLLs, with a trailing backslash: this build's
// beside the test, the 32-bit build's where CMake says it is.
std::wstring FolderOf(Arch arch) {
    if (arch == Arch::X64) return ProgramFolder();
    return FullPath(ProgramFolder() + ORV_X86_BIN_RELATIVE) + L"\\";
}

std::wstring PathOf(Arch arch, const Server& server) { return FolderOf(arch) + server.file; }

std::wstring TypeLibEntry(Arch arch) {
    return L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib) + L"\\1.0\\409\\" +
           (arch == Arch::X86 ? L"win32" : L"win64");
}

// regsvr32 of that architecture, silent, on the given DLLs; its exit status.
int Regsvr32(Arch arch, const std::vector<std::wstring>& dlls, bool unregister = false) {
    wchar_t system[MAX_PATH] = {};
    const UINT length = arch == Arch::X64 ? GetSystemDirectoryW(system, MAX_PATH)
                                          : GetSystemWow64DirectoryW(system, MAX_PATH);
    EXPECT_NE(0u, length) << "no system folder for " << NameOf(arch);
    std::vector<std::string> args = {"/s"};
    if (unregister) args.push_back("/u");
    for (const std::wstring& dll : dlls) args.push_back(Narrow(dll));
    // Only its status counts; a service that it starts keeps its outputs.
    return orvlogtest::RunProcess(Narrow(std::wstring(system, length) + L"\\regsvr32.exe"), args,
                                  std::chrono::seconds(60), {}, orvlogtest::ChildOutput::Discarded)
        .status;
}

int RegisterBuild(Arch arch, bool unregister = false) {
    std::vector<std::wstring> dlls;
    for (const Server& server : kServers) dlls.push_back(PathOf(arch, server));
    return Regsvr32(arch, dlls, unregister);
}

// Every key of both servers' registration in arch's view names arch's files.
void ExpectWhole(Arch arch) {
    SCOPED_TRACE(std::string("the registration of the ") + NameOf(arch) + " build");
    const REGSAM view = ViewOf(arch);
    for (const Server& server : kServers) {
        SCOPED_TRACE(Narrow(server.file));
        const std::wstring classKey = L"CLSID\\" + Braced(*server.clsid);
        const auto inproc = ReadString(classKey + L"\\InprocServer32", L"", HKEY_CLASSES_ROOT, view);
        ASSERT_TRUE(inproc);
        EXPECT_TRUE(SamePath(PathOf(arch, server), *inproc)) << Narrow(*inproc);
        EXPECT_EQ(std::optional<std::wstring>(L"Both"),
                  ReadString(classKey + L"\\InprocServer32", L"ThreadingModel", HKEY_CLASSES_ROOT, view));
        EXPECT_EQ(std::optional<std::wstring>(server.progIds[0]),
                  ReadString(classKey + L"\\ProgID", L"", HKEY_CLASSES_ROOT, view));
        // One key in both views. (Wine's 64-bit side would look for it
        // under Wow6432Node when asked for the 32-bit view, where the 32-bit
        // side never put it.)
        for (const std::wstring& progId : server.progIds) {
            EXPECT_EQ(std::optional<std::wstring>(Braced(*server.clsid)),
                      ReadString(progId + L"\\CLSID"))
                << Narrow(progId);
        }
        // The application id, with which a client of the other architecture
        // reaches the class through the DLL surrogate: one key for both.
        EXPECT_EQ(std::optional<std::wstring>(server.appId),
                  ReadString(classKey, L"AppID", HKEY_CLASSES_ROOT, view));
        const std::wstring appIdKey = L"AppID\\" + server.appId;
        EXPECT_EQ(std::optional<std::wstring>(server.name), ReadString(appIdKey));
        EXPECT_EQ(std::optional<std::wstring>(L""), ReadString(appIdKey, L"DllSurrogate"));
    }
    const auto library = ReadString(TypeLibEntry(arch));
    ASSERT_TRUE(library) << Narrow(TypeLibEntry(arch));
    EXPECT_TRUE(SamePath(PathOf(arch, kServers[0]), *library)) << Narrow(*library);
}

// Nothing of either server in arch's view, and no type library entry of
// arch's kind.
void ExpectAbsent(Arch arch) {
    SCOPED_TRACE(std::string("nothing in the view of ") + NameOf(arch));
    for (const Server& server : kServers) {
        EXPECT_FALSE(KeyExists(L"CLSID\\" + Braced(*server.clsid), HKEY_CLASSES_ROOT, ViewOf(arch)))
            << Narrow(server.file);
    }
    EXPECT_FALSE(KeyExists(TypeLibEntry(arch)));
}

// The keys that the views share, gone with the last registration.
void ExpectNoSharedKeys() {
    for (const Server& server : kServers) {
        EXPECT_FALSE(KeyExists(L"AppID\\" + server.appId)) << Narrow(server.appId);
        for (const std::wstring& progId : server.progIds) {
            EXPECT_FALSE(KeyExists(progId)) << Narrow(progId);
        }
    }
    EXPECT_FALSE(KeyExists(L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib)));
}

class ArchitectureRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Server& server : kServers) {
            const std::wstring x86 = PathOf(Arch::X86, server);
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(x86.c_str()))
                << Narrow(x86) << " is missing: build the win32 preset first "
                << "(make test builds it before win64)";
        }
        RemoveBoth();
    }
    void TearDown() override { RemoveBoth(); }

    // Whatever an earlier run left; a build that is not registered makes
    // regsvr32 /u fail, which is no failure here.
    static void RemoveBoth() {
        RegisterBuild(Arch::X86, true);
        RegisterBuild(Arch::X64, true);
        ExpectAbsent(Arch::X86);
        ExpectAbsent(Arch::X64);
        ExpectNoSharedKeys();
    }
};

TEST_F(ArchitectureRegistration, EachViewNamesItsOwnBuild) {
    ASSERT_EQ(0, RegisterBuild(Arch::X86));
    ASSERT_EQ(0, RegisterBuild(Arch::X64));
    ExpectWhole(Arch::X86);
    ExpectWhole(Arch::X64);

    // This 64-bit program creates the class from the 64-bit registration.
    CLSID clsid = {};
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"OrvEventLog.OrvEventLog", &clsid));
    OrvComPtr<IOrvEventLog> accessor;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvEventLog,
                                     accessor.put_void()));
}

// Every key of the servers' registration that arch's programs read: their
// view's class keys and the keys that both views share.
std::vector<std::wstring> RegistrationSeenBy(Arch arch) {
    std::vector<std::wstring> lines;
    for (const Server& server : kServers) {
        std::vector<std::wstring> keys = server.progIds;
        keys.push_back(L"AppID\\" + server.appId);
        for (const std::wstring& key : keys) {
            const std::vector<std::wstring> tree = RegistryTree(HKEY_CLASSES_ROOT, key);
            lines.insert(lines.end(), tree.begin(), tree.end());
        }
        const std::vector<std::wstring> tree =
            RegistryTree(HKEY_CLASSES_ROOT, L"CLSID\\" + Braced(*server.clsid), ViewOf(arch));
        lines.insert(lines.end(), tree.begin(), tree.end());
    }
    return lines;
}

TEST_F(ArchitectureRegistration, RemovingEitherBuildLeavesTheOtherWhole) {
    for (const Arch removed : {Arch::X86, Arch::X64}) {
        SCOPED_TRACE(std::string("regsvr32 /u of the ") + NameOf(removed) + " build");
        ASSERT_EQ(0, RegisterBuild(Arch::X86));
        ASSERT_EQ(0, RegisterBuild(Arch::X64));
        const std::vector<std::wstring> kept = RegistrationSeenBy(Other(removed));
        ASSERT_EQ(0, RegisterBuild(removed, true));
        ExpectAbsent(removed);
        ExpectWhole(Other(removed));
        EXPECT_EQ(kept, RegistrationSeenBy(Other(removed)));
        // The last one takes the shared keys with it.
        ASSERT_EQ(0, RegisterBuild(Other(removed), true));
        ExpectAbsent(Other(removed));
        ExpectNoSharedKeys();
    }
}

TEST_F(ArchitectureRegistration, ADllOfTheOtherArchitectureNeverEntersTheWrongView) {
    // A 32-bit program cannot load a 64-bit DLL, nor the other way round.
    // Wine's regsvr32 answers such a DLL by handing it to the regsvr32 of
    // the DLL's own architecture, which registers it where programs of that
    // architecture find it.
    for (const Arch dll : {Arch::X86, Arch::X64}) {
        const Arch regsvr32 = Other(dll);
        SCOPED_TRACE(std::string("the ") + NameOf(regsvr32) + " regsvr32 given the " +
                     NameOf(dll) + " DLLs");
        std::vector<std::wstring> dlls;
        for (const Server& server : kServers) dlls.push_back(PathOf(dll, server));
        EXPECT_EQ(0, Regsvr32(regsvr32, dlls));
        ExpectAbsent(regsvr32);
        ExpectWhole(dll);
        EXPECT_EQ(0, Regsvr32(regsvr32, dlls, true));
        ExpectAbsent(regsvr32);
        ExpectAbsent(dll);
        ExpectNoSharedKeys();
    }
}

TEST_F(ArchitectureRegistration, ThisProgramCannotLoadTheX86Dlls) {
    for (const Server& server : kServers) {
        SCOPED_TRACE(Narrow(server.file));
        SetLastError(0);
        const HMODULE module = LoadLibraryW(PathOf(Arch::X86, server).c_str());
        EXPECT_EQ(nullptr, module);
        EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_EXE_FORMAT), GetLastError());
        if (module) FreeLibrary(module);
    }
}

}  // namespace
