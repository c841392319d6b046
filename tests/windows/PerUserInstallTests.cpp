// Registration per user of the built DLLs, in a prefix of its own: after
// "regsvr32 /n /i:user" on both DLLs (PerUserInstalled) everything of the
// registration, the type library included, lies below
// HKEY_CURRENT_USER\Software\Classes and nothing of it below the machine's
// classes; after "regsvr32 /u /n /i:user" (PerUserRemoved) it is gone again
// and the keys shared with other registrations stay.
#include "ExpectedRegistration.h"
#include "ModuleExports.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "connection/OrvConnection.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

using Names = std::vector<std::wstring>;

const std::wstring kUserClasses = L"Software\\Classes\\";
// The type library's entries of this build's architecture and of the other.
const std::wstring kOwnEntry = sizeof(void*) == 8 ? L"win64" : L"win32";
const std::wstring kOtherEntry = sizeof(void*) == 8 ? L"win32" : L"win64";

// The built modules' folder as the type library's help folder names it:
// without the trailing separator.
std::wstring BuiltFolder() {
    std::wstring folder = ProgramFolder();
    folder.pop_back();
    return folder;
}

std::wstring SimulatorClassKey() { return L"CLSID\\" + Braced(CLSID_OrvConnection); }

std::wstring TypeLibKey() { return L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib); }

// Every key of ours below HKEY_CLASSES_ROOT's names: the program ids, the
// class keys and the type library.
std::vector<std::wstring> OurKeys() {
    return {L"OrvEventLog.OrvEventLog.1",
            L"OrvEventLog.OrvEventLog",
            ClassKey(),
            L"OrvControllerSim.ControllerSim.1",
            L"OrvControllerSim.ControllerSim",
            SimulatorClassKey(),
            TypeLibKey()};
}

std::vector<std::wstring> UserClassesSnapshot() {
    return RegistryTree(HKEY_CURRENT_USER, L"Software\\Classes");
}

TEST(PerUserInstalled, TheEventLogRegistrationIsBelowTheUsersClasses) {
    ExpectEventLogRegistration(HKEY_CURRENT_USER, kUserClasses);
}

TEST(PerUserInstalled, TheTypeLibraryIsRegisteredForTheUser) {
    const std::wstring version = kUserClasses + TypeLibKey() + L"\\1.0";
    EXPECT_EQ(Names{L"1.0"}, SubkeyNames(kUserClasses + TypeLibKey(), HKEY_CURRENT_USER));
    EXPECT_EQ((Names{L"409", L"FLAGS", L"HELPDIR"}), SubkeyNames(version, HKEY_CURRENT_USER));
    EXPECT_EQ(Names{kOwnEntry}, SubkeyNames(version + L"\\409", HKEY_CURRENT_USER));
    // What the system's own registration writes for it machine-wide.
    EXPECT_EQ(std::optional<std::wstring>(L"OrvEventLog 1.0 Type Library"),
              ReadString(version, L"", HKEY_CURRENT_USER));
    EXPECT_EQ(std::optional<std::wstring>(L"8"),
              ReadString(version + L"\\FLAGS", L"", HKEY_CURRENT_USER));
    const std::optional<std::wstring> help = ReadString(version + L"\\HELPDIR", L"", HKEY_CURRENT_USER);
    ASSERT_TRUE(help);
    EXPECT_TRUE(SamePath(BuiltFolder(), *help)) << Narrow(*help);
    const std::optional<std::wstring> file =
        ReadString(version + L"\\409\\" + kOwnEntry, L"", HKEY_CURRENT_USER);
    ASSERT_TRUE(file);
    EXPECT_TRUE(SamePath(BuiltModulePath(), *file)) << Narrow(*file);
}

TEST(PerUserInstalled, TheSimulatorRegistrationIsBelowTheUsersClasses) {
    const std::wstring classKey = kUserClasses + SimulatorClassKey();
    static const struct {
        const wchar_t* key;
        const wchar_t* name;
        const wchar_t* data;
    } kValues[] = {
        {L"OrvControllerSim.ControllerSim.1", L"", L"OrvControllerSim Class"},
        {L"OrvControllerSim.ControllerSim", L"", L"OrvControllerSim Class"},
        {L"OrvControllerSim.ControllerSim\\CurVer", L"", L"OrvControllerSim.ControllerSim.1"},
    };
    for (const auto& v : kValues) {
        SCOPED_TRACE(Narrow(v.key));
        EXPECT_EQ(std::optional<std::wstring>(v.data),
                  ReadString(kUserClasses + v.key, v.name, HKEY_CURRENT_USER));
    }
    EXPECT_EQ(std::optional<std::wstring>(Braced(CLSID_OrvConnection)),
              ReadString(kUserClasses + L"OrvControllerSim.ControllerSim.1\\CLSID", L"",
                         HKEY_CURRENT_USER));
    EXPECT_EQ((Names{L"InprocServer32", L"ProgID", L"VersionIndependentProgID"}),
              SubkeyNames(classKey, HKEY_CURRENT_USER));
    EXPECT_EQ(std::optional<std::wstring>(L"OrvControllerSim.ControllerSim.1"),
              ReadString(classKey + L"\\ProgID", L"", HKEY_CURRENT_USER));
    EXPECT_EQ(std::optional<std::wstring>(L"Both"),
              ReadString(classKey + L"\\InprocServer32", L"ThreadingModel", HKEY_CURRENT_USER));
    const std::optional<std::wstring> server =
        ReadString(classKey + L"\\InprocServer32", L"", HKEY_CURRENT_USER);
    ASSERT_TRUE(server);
    EXPECT_TRUE(SamePath(BuiltModulePath(L"OrvControllerSim.dll"), *server)) << Narrow(*server);
}

TEST(PerUserInstalled, NothingIsWrittenForTheMachine) {
    for (const std::wstring& key : OurKeys()) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_LOCAL_MACHINE));
    }
}

TEST(PerUserInstalled, AnUnknownCommandLineIsRefusedAndChangesNothing) {
    using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    const std::vector<std::wstring> before = UserClassesSnapshot();
    for (const wchar_t* dll : {L"OrvEventLog.dll", L"OrvControllerSim.dll"}) {
        SCOPED_TRACE(Narrow(dll));
        const HMODULE module = LoadLibraryW(BuiltModulePath(dll).c_str());
        ASSERT_NE(nullptr, module);
        const FARPROC exported = GetProcAddress(module, "DllInstall");
        ASSERT_NE(nullptr, exported);
        EXPECT_EQ(exported, GetProcAddress(module, MAKEINTRESOURCEA(5)));
        const auto install = reinterpret_cast<Install>(reinterpret_cast<void (*)()>(exported));
        for (const wchar_t* commandLine : {L"machine", L"users", L"/i:user"}) {
            SCOPED_TRACE(Narrow(commandLine));
            EXPECT_EQ(E_INVALIDARG, install(FALSE, commandLine));
            EXPECT_EQ(E_INVALIDARG, install(TRUE, commandLine));
        }
        FreeLibrary(module);
    }
    EXPECT_EQ(before, UserClassesSnapshot());
    for (const std::wstring& key : OurKeys()) {
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_LOCAL_MACHINE)) << Narrow(key);
    }
}

TEST(PerUserRemoved, EverythingIsGoneAndNoParentIsLeftEmpty) {
    for (const std::wstring& key : OurKeys()) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_FALSE(KeyExists(kUserClasses + key, HKEY_CURRENT_USER));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_LOCAL_MACHINE));
    }
    // The registration's parents either went with it or hold what another
    // program put there.
    for (const wchar_t* parent : {L"AppID", L"CLSID", L"TypeLib"}) {
        const std::wstring key = kUserClasses + parent;
        if (!KeyExists(key, HKEY_CURRENT_USER)) continue;
        EXPECT_FALSE(SubkeyNames(key, HKEY_CURRENT_USER).empty() &&
                     ValueNames(key, HKEY_CURRENT_USER).empty())
            << Narrow(key) << " is left empty";
    }
}

// Both DLLs installed and removed again in-process, over the user's classes
// as they are and over parents that hold another program's keys: the user's
// classes end as they began, to the value.
TEST(PerUserRemoved, InstallThenRemovalLeavesTheUsersClassesAsTheyWere) {
    using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    std::vector<HMODULE> modules;
    std::vector<Install> installs;
    for (const wchar_t* dll : {L"OrvEventLog.dll", L"OrvControllerSim.dll"}) {
        modules.push_back(LoadLibraryW(BuiltModulePath(dll).c_str()));
        ASSERT_NE(nullptr, modules.back()) << Narrow(dll);
        installs.push_back(ExportOf<Install>(modules.back(), "DllInstall"));
        ASSERT_NE(nullptr, installs.back());
    }
    // Parents that an earlier registration left empty count as never made.
    for (const wchar_t* parent : {L"AppID", L"CLSID", L"TypeLib"}) {
        const std::wstring key = kUserClasses + parent;
        if (SubkeyNames(key, HKEY_CURRENT_USER).empty() && ValueNames(key, HKEY_CURRENT_USER).empty()) {
            RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
        }
    }
    const std::wstring foreign = L"{0F0F0F0F-1111-2222-3333-444444444444}";
    const std::vector<std::wstring> planted = {kUserClasses + L"AppID\\" + foreign,
                                               kUserClasses + L"CLSID\\" + foreign,
                                               kUserClasses + L"TypeLib\\" + foreign + L"\\1.0"};
    for (const bool others : {false, true}) {
        SCOPED_TRACE(others ? "beside another program's keys" : "as the prefix has them");
        if (others) {
            for (const std::wstring& key : planted) {
                HKEY created = nullptr;
                ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0,
                                                         KEY_WRITE, nullptr, &created, nullptr));
                const wchar_t text[] = L"another program's";
                RegSetValueExW(created, L"Owner", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               sizeof(text));
                RegCloseKey(created);
            }
        }
        const std::vector<std::wstring> before = UserClassesSnapshot();
        for (Install install : installs) EXPECT_EQ(S_OK, install(TRUE, L"user"));
        EXPECT_NE(before, UserClassesSnapshot());
        for (Install install : installs) EXPECT_EQ(S_OK, install(FALSE, L"user"));
        EXPECT_EQ(before, UserClassesSnapshot());
    }
    // Take away what the test planted, with the parents it made for it (a
    // parent that holds anything else refuses to go).
    for (const std::wstring& key : planted) {
        const std::size_t end = key.find(foreign);
        RegDeleteTreeW(HKEY_CURRENT_USER, key.substr(0, end + foreign.size()).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key.substr(0, end - 1).c_str());
    }
    for (HMODULE module : modules) FreeLibrary(module);
}

// In-process, after the regsvr32 removal: what the other processor
// architecture registered of the same type library version stays when this
// one removes its own.
TEST(PerUserRemoved, RemovalLeavesTheOtherArchitecturesTypeLibrary) {
    using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    const HMODULE module = LoadLibraryW(BuiltModulePath().c_str());
    ASSERT_NE(nullptr, module);
    const auto install = ExportOf<Install>(module, "DllInstall");
    ASSERT_NE(nullptr, install);
    ASSERT_EQ(S_OK, install(TRUE, L"user"));

    const std::wstring library = kUserClasses + TypeLibKey();
    const std::wstring version = library + L"\\1.0";
    HKEY other = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (version + L"\\409\\" + kOtherEntry).c_str(),
                                             0, nullptr, 0, KEY_WRITE, nullptr, &other, nullptr));
    const wchar_t path[] = L"C:\\x64\\OrvEventLog.dll";
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(other, nullptr, 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(path), sizeof(path)));
    RegCloseKey(other);

    EXPECT_EQ(S_OK, install(FALSE, L"user"));
    FreeLibrary(module);
    EXPECT_EQ((Names{L"409", L"FLAGS", L"HELPDIR"}), SubkeyNames(version, HKEY_CURRENT_USER));
    EXPECT_EQ(Names{kOtherEntry}, SubkeyNames(version + L"\\409", HKEY_CURRENT_USER));
    EXPECT_EQ(std::optional<std::wstring>(path),
              ReadString(version + L"\\409\\" + kOtherEntry, L"", HKEY_CURRENT_USER));
    EXPECT_FALSE(KeyExists(kUserClasses + ClassKey(), HKEY_CURRENT_USER));

    // Leave the prefix as the removal left it.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, library.c_str()));
}

}  // namespace
