// Registration per user of the built DLLs, in a prefix of its own: after
// "regsvr32 /n /i:user" on both DLLs (PerUserInstalled) everything of the
// registration, the type library included, lies below
// HKEY_CURRENT_USER\Software\Classes and nothing of it below the machine's
// classes; after "regsvr32 /u /n /i:user" (PerUserRemoved) it is gone again
// and the keys shared with other registrations stay.
#include "ExpectedRegistration.h"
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

std::wstring BuiltFolder() {
    std::wstring path = BuiltModulePath();
    return path.erase(path.find_last_of(L"\\/"));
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

// The whole tree below root\key as lines "path [value] = data", in order.
void Snapshot(HKEY root, const std::wstring& key, std::vector<std::wstring>* lines) {
    lines->push_back(key);
    for (const std::wstring& value : ValueNames(key, root)) {
        lines->push_back(key + L" [" + value + L"] = " +
                         ReadString(key, value, root).value_or(L"(not a string)"));
    }
    for (const std::wstring& subkey : SubkeyNames(key, root)) {
        Snapshot(root, key + L"\\" + subkey, lines);
    }
}

std::vector<std::wstring> UserClassesSnapshot() {
    std::vector<std::wstring> lines;
    Snapshot(HKEY_CURRENT_USER, L"Software\\Classes", &lines);
    return lines;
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
    EXPECT_TRUE(SamePath(BuiltFolder() + L"\\OrvControllerSim.dll", *server)) << Narrow(*server);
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
        const HMODULE module = LoadLibraryW((BuiltFolder() + L"\\" + dll).c_str());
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

TEST(PerUserRemoved, EverythingIsGoneAndTheSharedKeysStay) {
    for (const std::wstring& key : OurKeys()) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_FALSE(KeyExists(kUserClasses + key, HKEY_CURRENT_USER));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_LOCAL_MACHINE));
    }
    EXPECT_TRUE(KeyExists(kUserClasses + L"CLSID", HKEY_CURRENT_USER));
    EXPECT_TRUE(KeyExists(kUserClasses + L"TypeLib", HKEY_CURRENT_USER));
}

// In-process, after the regsvr32 removal: what the other processor
// architecture registered of the same type library version stays when this
// one removes its own.
TEST(PerUserRemoved, RemovalLeavesTheOtherArchitecturesTypeLibrary) {
    using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
    const HMODULE module = LoadLibraryW(BuiltModulePath().c_str());
    ASSERT_NE(nullptr, module);
    const auto install = reinterpret_cast<Install>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllInstall")));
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
