// Registration and removal through the exports, against an in-memory
// registry: the keys of the module's script, the type library, registering
// twice, and the failures that stop registration.
#include "InMemoryRegistry.h"
#include "ModuleFixture.h"
#include "ModuleScript.h"
#include "RegistryOperationPrinting.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvtest;

namespace {

using Lines = std::vector<std::string>;

// Gives a GUID as a narrow string in the registry's form, "{8-4-4-4-12}". That is 36 characters
// and two braces, so 39 with the terminator is the smallest buffer StringFromGUID2 accepts.
std::string BracedText(REFGUID guid) {
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return Narrow(text);
}

// Puts an in-memory registry between the module and the system for the length of one test. The
// expected listings below are built from the module's own identifiers and compared whole with
// Dump(), so a key too many fails a test just as a missing one does.
class ModuleRegistration : public LoadedModule {
protected:
    // The base class goes first because it starts the module. The script and the type library
    // description are in place before the module is pointed at the registry.
    void SetUp() override {
        LoadedModule::SetUp();
        registry.SetScript(IDR_ORVEVENTLOG, ModuleScriptText());
        registry.SetTypeLib(TypeLib());
        // The module keeps a plain pointer to the fixture's member and hands back the backend it
        // had, which TearDown needs.
        previous = g_orvEventLogModule.SetRegistryBackend(&registry);
    }
    // Reverse order of SetUp: the earlier backend returns before the base class checks the lock
    // count and stops the module. The module object is global and outlives the fixture, so leaving
    // the pointer in place would have it refer to a destroyed registry in the next test.
    void TearDown() override {
        g_orvEventLogModule.SetRegistryBackend(previous);
        LoadedModule::TearDown();
    }

    // Everything the module writes, as the in-memory registry lists it.
    static Lines Registered() {
        const std::string clsid = BracedText(CLSID_OrvEventLog);
        const std::string key = "HKCR\\CLSID\\" + clsid;
        const std::string appId = "HKCR\\AppID\\{006433C9-3731-4B13-8301-B0D3BC72D054}";
        // Parents such as HKCR\AppID are listed too, since Dump() shows each key on a line of its
        // own besides its values. DllSurrogate is an empty string, so its line ends right after "=
        // ", with the space.
        Lines lines = {
            "HKCR\\AppID",
            appId,
            appId + " [(default)] = OrvEventLog",
            appId + " [DllSurrogate] = ",
            "HKCR\\CLSID",
            key,
            key + " [(default)] = OrvEventLog Class",
            key + " [AppID] = {006433C9-3731-4B13-8301-B0D3BC72D054}",
            key + "\\InprocServer32",
            key + "\\InprocServer32 [(default)] = C:\\Program Files\\Orv's {Tools}\\OrvEventLog.dll",
            key + "\\InprocServer32 [ThreadingModel] = Both",
            key + "\\ProgID",
            key + "\\ProgID [(default)] = OrvEventLog.OrvEventLog.1",
            key + "\\TypeLib",
            key + "\\TypeLib [(default)] = " + BracedText(LIBID_ORVEVENTLOGLib),
            key + "\\VersionIndependentProgID",
            key + "\\VersionIndependentProgID [(default)] = OrvEventLog.OrvEventLog",
            "HKCR\\OrvEventLog.OrvEventLog",
            "HKCR\\OrvEventLog.OrvEventLog [(default)] = OrvEventLog Class",
            "HKCR\\OrvEventLog.OrvEventLog.1",
            "HKCR\\OrvEventLog.OrvEventLog.1 [(default)] = OrvEventLog Class",
            "HKCR\\OrvEventLog.OrvEventLog.1\\CLSID",
            "HKCR\\OrvEventLog.OrvEventLog.1\\CLSID [(default)] = " + clsid,
            "HKCR\\OrvEventLog.OrvEventLog\\CLSID",
            "HKCR\\OrvEventLog.OrvEventLog\\CLSID [(default)] = " + clsid,
            "HKCR\\OrvEventLog.OrvEventLog\\CurVer",
            "HKCR\\OrvEventLog.OrvEventLog\\CurVer [(default)] = OrvEventLog.OrvEventLog.1",
        };
        // Dump() is sorted, so the expectation has to be as well. The order is by character:
        // "OrvEventLog.OrvEventLog.1" comes before "OrvEventLog.OrvEventLog\CLSID" because '.' is
        // lower than '\'.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The module's type library as the system describes it.
    static OrvTypeLibDescription TypeLib() {
        // These fields reappear as text in the per-user keys: lcid 0x409 becomes the key "409", in
        // hexadecimal without a prefix, flags 8 the value "8", and the major version the first
        // part of "1.0". A change here needs the same change in RegisteredForUser().
        OrvTypeLibDescription library;
        library.libid = LIBID_ORVEVENTLOGLib;
        library.majorVersion = 1;
        library.lcid = 0x409;
        library.flags = 8;
        library.text = L"OrvEventLog 1.0 Type Library";
        library.path = InMemoryRegistry::kModulePath;
        library.helpFolder = L"C:\\Program Files\\Orv's {Tools}";
        return library;
    }

    // Everything a per-user registration writes: the script's keys below
    // HKCU\Software\Classes, and the type library's keys beside them.
    static Lines RegisteredForUser() {
        const std::string classes = "HKCU\\Software\\Classes";
        // Starting from an empty registry, writing below HKCU\Software\Classes creates these two
        // ancestors, so they are part of the result.
        Lines lines = {"HKCU\\Software", classes};
        for (const std::string& line : Registered()) {
            // Swaps the four characters of the root for the per-user path: "HKCR\AppID" becomes
            // "HKCU\Software\Classes\AppID".
            lines.push_back(classes + line.substr(std::string("HKCR").size()));
        }
        const std::string version = classes + "\\TypeLib\\" + BracedText(LIBID_ORVEVENTLOGLib) +
                                    "\\1.0";
        // A machine-wide registration leaves these to RegisterTypeLib, which the in-memory
        // registry merely counts. Per user the module writes them itself as ordinary keys, so they
        // show up in the listing.
        const Lines typeLib = {
            classes + "\\TypeLib",
            classes + "\\TypeLib\\" + BracedText(LIBID_ORVEVENTLOGLib),
            version,
            version + " [(default)] = OrvEventLog 1.0 Type Library",
            version + "\\409",
            version + "\\409\\win32",
            version + "\\409\\win32 [(default)] = C:\\Program Files\\Orv's {Tools}\\OrvEventLog.dll",
            version + "\\FLAGS",
            version + "\\FLAGS [(default)] = 8",
            version + "\\HELPDIR",
            version + "\\HELPDIR [(default)] = C:\\Program Files\\Orv's {Tools}",
        };
        lines.insert(lines.end(), typeLib.begin(), typeLib.end());
        // The type library's lines belong between the script's, so the joined list is sorted
        // again.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The path is relative to HKCR and has no root of its own, as SetString expects it.
    static std::wstring ClassKey() {
        OLECHAR text[39] = {};
        StringFromGUID2(CLSID_OrvEventLog, text, 39);
        return std::wstring(L"CLSID\\") + text;
    }

    // Must live until TearDown has taken it away from the module; as a member it does.
    InMemoryRegistry registry;
    OrvRegistryBackend* previous = nullptr;
};

TEST_F(ModuleRegistration, RegisterServerWritesTheScriptAndTheTypeLibrary) {
    EXPECT_EQ(S_OK, DllRegisterServer());
    EXPECT_EQ(Registered(), registry.Dump());
    EXPECT_EQ(1, registry.TypeLibRegistrations());
    EXPECT_EQ(0, registry.TypeLibRemovals());
    // Everything was asked of the module's own instance, the one it started with.
    for (HINSTANCE instance : registry.Instances()) EXPECT_EQ(nullptr, instance);
}

// The second registration must remove leftovers inside the class key, yet spare what others put
// into keys the script merely writes to. Planting both kinds tells a real clean-up from a plain
// overwrite, and from one that deletes too much.
TEST_F(ModuleRegistration, RegisteringTwiceLeavesOneConsistentSet) {
    ASSERT_EQ(S_OK, DllRegisterServer());
    // Left behind by an older version: a value and a key under the class key,
    // and a value under the program id.
    registry.Plant(SetString(ClassKey(), L"Stale", L"old"));
    // An empty name means the unnamed value, shown as "(default)" in the listing.
    registry.Plant(SetString(ClassKey() + L"\\LocalServer32", L"", L"old.exe"));
    registry.Plant(SetString(L"OrvEventLog.OrvEventLog.1", L"Kept", L"x"));

    EXPECT_EQ(S_OK, DllRegisterServer());
    Lines expected = Registered();
    // The class key is rewritten from scratch; keys outside it are only written to.
    expected.push_back("HKCR\\OrvEventLog.OrvEventLog.1 [Kept] = x");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, registry.Dump());
    EXPECT_EQ(2, registry.TypeLibRegistrations());
}

TEST_F(ModuleRegistration, UnregisterServerRemovesEverythingButClsid) {
    // Another class's registration under CLSID must survive ours going.
    registry.Plant(SetString(L"CLSID\\{00000000-0000-0000-0000-000000000001}", L"", L"Other"));
    ASSERT_EQ(S_OK, DllRegisterServer());

    // Both shared parents stay after a machine-wide removal: CLSID still holds the other class,
    // and AppID stays even though it is empty.
    EXPECT_EQ(S_OK, DllUnregisterServer());
    EXPECT_EQ((Lines{"HKCR\\AppID", "HKCR\\CLSID", "HKCR\\CLSID\\{00000000-0000-0000-0000-000000000001}",
                     "HKCR\\CLSID\\{00000000-0000-0000-0000-000000000001} [(default)] = Other"}),
              registry.Dump());
    EXPECT_EQ(1, registry.TypeLibRemovals());

    // Removing again finds nothing to delete, which is no failure.
    EXPECT_EQ(S_OK, DllUnregisterServer());
    // The type library step runs again although the keys are already gone, so the count goes up on
    // the second removal too.
    EXPECT_EQ(2, registry.TypeLibRemovals());
}

// Registration is all or nothing: a failure at any step, the type library's
// included, puts back what was there, whether that was nothing or an
// earlier registration from another folder beside another program's keys.
TEST_F(ModuleRegistration, AFailureAtAnyStepLeavesTheRegistryAsItWas) {
    // Makes the given registry the module's backend, so the install that follows works on it
    // instead of the fixture's.
    const auto prepare = [](InMemoryRegistry& backend) {
        backend.SetScript(IDR_ORVEVENTLOG, ModuleScriptText());
        backend.SetTypeLib(TypeLib());
        g_orvEventLogModule.SetRegistryBackend(&backend);
    };
    for (const bool perUser : {false, true}) {
        const auto install = [perUser] {
            return perUser ? DllInstall(TRUE, L"user") : DllRegisterServer();
        };
        // A trial run that succeeds, to learn how many operations an installation of this kind
        // takes. The loop below uses the number to fail each of them in turn, so a longer script
        // is covered without a change here.
        InMemoryRegistry counting;
        prepare(counting);
        ASSERT_EQ(S_OK, install());
        const std::size_t steps = counting.OperationsApplied();
        // Guards the loop: with a count near zero it would pass while testing next to nothing.
        ASSERT_GT(steps, 10u);
        for (const bool earlier : {false, true}) {
            InMemoryRegistry machine;
            prepare(machine);
            if (earlier) {
                // The earlier registration uses another path, so its values differ from those the
                // failing one writes. With equal paths, a rollback that left new values behind
                // would go unnoticed.
                machine.SetModulePath(L"C:\\Old\\OrvEventLog.dll");
                ASSERT_EQ(S_OK, install());
                machine.Plant(SetString(L"CLSID\\{00000000-0000-0000-0000-000000000001}", L"",
                                        L"Other", OrvRegistryRoot::ClassesRoot));
                // Back to the current path before the failing installs start.
                machine.SetModulePath(InMemoryRegistry::kModulePath);
            }
            const Lines before = machine.Dump();
            const HRESULT typeLibFailure = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
            // Runs one past the last operation: steps 0 to steps - 1 fail an operation, and the
            // round with step == steps fails the type library instead. One registry serves all
            // rounds, because each must end with the contents it began with.
            for (std::size_t step = 0; step <= steps; ++step) {
                SCOPED_TRACE(std::string(perUser ? "per user, " : "machine-wide, ") +
                             (earlier ? "over an earlier registration, " : "in an empty registry, ") +
                             (step < steps ? "failing step " + std::to_string(step)
                                           : "failing type library"));
                if (step < steps) {
                    machine.FailOperation(step, E_ACCESSDENIED);
                } else {
                    machine.FailTypeLib(typeLibFailure);
                }
                // The caller gets the code of the failure itself, not one from putting things
                // back.
                EXPECT_EQ(step < steps ? E_ACCESSDENIED : typeLibFailure, install());
                EXPECT_EQ(before, machine.Dump());
            }
            // Just the successful earlier registration counts, and just machine-wide: per user the
            // keys are written without RegisterTypeLib, and a call that fails is not counted.
            EXPECT_EQ(earlier && !perUser ? 1 : 0, machine.TypeLibRegistrations());
        }
    }
    // The registries used above are gone by now, so the module is pointed at the fixture's again.
    g_orvEventLogModule.SetRegistryBackend(&registry);
}

TEST_F(ModuleRegistration, AFailedRemovalLeavesTheRegistrationWhole) {
    ASSERT_EQ(S_OK, DllRegisterServer());
    // FailOperation counts from the moment it is called, so each round fails the next removal at a
    // later operation. A removal must have at least four operations, or the last round would
    // succeed and fail the test.
    for (std::size_t step = 0; step < 4; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        registry.FailOperation(step, E_ACCESSDENIED);
        EXPECT_EQ(E_ACCESSDENIED, DllUnregisterServer());
        EXPECT_EQ(Registered(), registry.Dump());
    }
    const HRESULT failure = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    registry.FailTypeLib(failure);
    // The type library's failure must also bring back the script's keys, and since nothing was
    // removed in the end, the removal count stays at zero.
    EXPECT_EQ(failure, DllUnregisterServer());
    EXPECT_EQ(Registered(), registry.Dump());
    EXPECT_EQ(0, registry.TypeLibRemovals());
}

// COM and the type library functions read a module's path into MAX_PATH
// characters with the terminator: a longer one is refused before anything is
// written, machine-wide and per user, registering and removing.
TEST_F(ModuleRegistration, AModulePathTooLongToLoadFromIsRefusedFirst) {
    const std::wstring folder = L"C:\\";
    const std::wstring file = L"\\OrvEventLog.dll";
    // The lengths lie on both sides of the limit, with one far beyond it.
    for (const std::size_t length : {258u, 259u, 260u, 261u, 300u}) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        InMemoryRegistry machine;
        machine.SetScript(IDR_ORVEVENTLOG, ModuleScriptText());
        g_orvEventLogModule.SetRegistryBackend(&machine);
        // Pads the folder name to reach the exact length: for 259 characters, 3 for the drive and
        // 16 for the file name leave 240 times 'x'.
        machine.SetModulePath(folder + std::wstring(length - folder.size() - file.size(), L'x') + file);
        // MAX_PATH is 260 with the terminator, so 259 characters is the longest path that fits.
        const bool fits = length < 260;
        const HRESULT expected = fits ? S_OK : HRESULT_FROM_WIN32(206);
        // Each registration comes before its removal, so with a path that fits the removals have
        // something to delete.
        EXPECT_EQ(expected, DllRegisterServer());
        EXPECT_EQ(expected, DllInstall(TRUE, L"user"));
        EXPECT_EQ(expected, DllUnregisterServer());
        EXPECT_EQ(expected, DllInstall(FALSE, L"user"));
        if (fits) {
            EXPECT_EQ(1, machine.TypeLibRegistrations());
        } else {
            // Zero calls to Apply shows that the path is checked up front, rather than written and
            // then rolled back.
            EXPECT_EQ(0, machine.ApplyCalls());
            EXPECT_EQ(0, machine.TypeLibRegistrations());
            EXPECT_EQ(0, machine.TypeLibRemovals());
        }
    }
    // Ties the named constant to the Win32 code expected above: 206 is 0xCE, which makes
    // 0x800700CE as an HRESULT.
    EXPECT_EQ(static_cast<HRESULT>(0x800700CE), ORV_E_MODULE_PATH_TOO_LONG);
    g_orvEventLogModule.SetRegistryBackend(&registry);
}

// Failing the type library alone decides the result in both directions: a failed registration
// leaves nothing, and a failed removal leaves the full set.
TEST_F(ModuleRegistration, TheTypeLibraryStepGivesTheResult) {
    const HRESULT failure = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    registry.FailTypeLib(failure);
    EXPECT_EQ(failure, DllRegisterServer());
    EXPECT_EQ(Lines{}, registry.Dump());  // the script's keys went again
    // S_OK switches the failure off again, so a complete registration exists for the removal to
    // fail on.
    registry.FailTypeLib(S_OK);
    ASSERT_EQ(S_OK, DllRegisterServer());
    registry.FailTypeLib(failure);
    EXPECT_EQ(failure, DllUnregisterServer());
    EXPECT_EQ(Registered(), registry.Dump());
}

TEST_F(ModuleRegistration, AMissingScriptResourceFailsBeforeAnythingIsWritten) {
    registry.SetScript(IDR_ORVEVENTLOG, L"");  // an empty script registers nothing ...
    EXPECT_EQ(S_OK, DllRegisterServer());
    EXPECT_EQ(Lines{}, registry.Dump());

    InMemoryRegistry empty;  // ... and a module without the resource fails
    // No script was set for this registry, so loading the resource fails with Win32 error 1814,
    // resource name not found. TearDown replaces this backend before the module is used again.
    g_orvEventLogModule.SetRegistryBackend(&empty);
    EXPECT_EQ(HRESULT_FROM_WIN32(1814), DllRegisterServer());
    EXPECT_EQ(0, empty.ApplyCalls());
    EXPECT_EQ(0, empty.TypeLibRegistrations());
}

TEST_F(ModuleRegistration, AMalformedScriptIsRefusedBeforeAnythingIsWritten) {
    // The module's first key, and then the script breaks off.
    registry.SetScript(IDR_ORVEVENTLOG,
                       L"HKCR\n{\n    OrvEventLog.OrvEventLog.1 = s 'OrvEventLog Class'\n");
    // The key before the break is well formed, yet it is not written: the whole script has to
    // parse before the first operation is applied. Removal reads the same script and is refused in
    // the same way.
    EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, DllRegisterServer());
    EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, DllUnregisterServer());
    EXPECT_EQ(0, registry.ApplyCalls());
    EXPECT_EQ(Lines{}, registry.Dump());
    EXPECT_EQ(0, registry.TypeLibRegistrations());
    EXPECT_EQ(0, registry.TypeLibRemovals());
}

TEST_F(ModuleRegistration, TheModuleHandsItsPathAndAnEmptyApplicationId) {
    // The module path contains an apostrophe and braces, which are also the script's own quoting
    // and block characters, so this shows that a replaced value is not read as syntax. The
    // brackets around %APPID% make an empty replacement visible as "[]".
    registry.SetScript(7, L"HKCU { Orv = s '%MODULE%' { val AppId = s '[%APPID%]' "
                          L"val Extra = s '%EXTRA%' } }");
    const OrvScriptReplacement extra[] = {{L"EXTRA", L"more"}};
    ASSERT_EQ(S_OK, g_orvEventLogModule.UpdateRegistryFromResource(7, TRUE, extra, 1));
    EXPECT_EQ((Lines{"HKCU\\Orv",
                     "HKCU\\Orv [(default)] = C:\\Program Files\\Orv's {Tools}\\OrvEventLog.dll",
                     "HKCU\\Orv [AppId] = []", "HKCU\\Orv [Extra] = more"}),
              registry.Dump());
    // Removal takes the same replacements and deletes the key with its values. The root itself is
    // not listed, so the registry is empty again.
    ASSERT_EQ(S_OK, g_orvEventLogModule.UpdateRegistryFromResource(7, FALSE, extra, 1));
    EXPECT_EQ(Lines{}, registry.Dump());
}

TEST_F(ModuleRegistration, RegistrationCanBeLimitedToOneClass) {
    const CLSID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // A class the module does not have is no error; it simply matches nothing. The first argument,
    // FALSE, leaves the type library out, which the zero count at the end confirms.
    EXPECT_EQ(S_OK, g_orvEventLogModule.RegisterServer(FALSE, &other));
    EXPECT_EQ(Lines{}, registry.Dump());
    EXPECT_EQ(S_OK, g_orvEventLogModule.RegisterServer(FALSE, &CLSID_OrvEventLog));
    EXPECT_EQ(Registered(), registry.Dump());
    EXPECT_EQ(0, registry.TypeLibRegistrations());
}

TEST_F(ModuleRegistration, AStoppedModuleRegistersNothing) {
    OrvEventLogModuleStop();
    EXPECT_EQ(E_UNEXPECTED, DllRegisterServer());
    EXPECT_EQ(E_UNEXPECTED, DllUnregisterServer());
    EXPECT_EQ(0, registry.ApplyCalls());
    // TearDown stops the module once more, so it is started again to keep the calls paired.
    OrvEventLogModuleStart(nullptr);
}

TEST_F(ModuleRegistration, PerUserInstallWritesEverythingBelowTheUsersClasses) {
    EXPECT_EQ(S_OK, DllInstall(TRUE, L"user"));
    EXPECT_EQ(RegisteredForUser(), registry.Dump());
    // Nothing went through the machine-wide type library registration.
    EXPECT_EQ(0, registry.TypeLibRegistrations());
    for (HINSTANCE instance : registry.Instances()) EXPECT_EQ(nullptr, instance);

    // Installing again rewrites the same set.
    EXPECT_EQ(S_OK, DllInstall(TRUE, L"USER"));
    // The upper-case "USER" is accepted like "user", and the second run neither adds nor drops a
    // line.
    EXPECT_EQ(RegisteredForUser(), registry.Dump());
}

// Removal takes the parents that the registration created (AppID, CLSID,
// TypeLib below the user's classes) when nothing else is left in them, and
// leaves those that hold another program's keys or values.
TEST_F(ModuleRegistration, PerUserUninstallLeavesTheUsersClassesAsTheyWere) {
    // The first case plants just HKCU\Software\Classes, so the three parents are created by the
    // registration and must go again. The second gives each parent a different reason to stay: a
    // subkey in CLSID, a nested key in TypeLib, and in AppID a value without any subkey.
    const struct {
        const char* name;
        std::vector<OrvRegistryOperation> planted;
    } cases[] = {
        {"nothing before", {SetString(L"Software\\Classes", L"", L"", OrvRegistryRoot::CurrentUser)}},
        {"other keys in the parents",
         {SetString(L"Software\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}", L"",
                    L"Other", OrvRegistryRoot::CurrentUser),
          SetString(L"Software\\Classes\\TypeLib\\{00000000-0000-0000-0000-000000000002}\\1.0", L"",
                    L"Other", OrvRegistryRoot::CurrentUser),
          SetString(L"Software\\Classes\\AppID", L"Kept", L"a value of its own",
                    OrvRegistryRoot::CurrentUser)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryRegistry user;
        user.SetScript(IDR_ORVEVENTLOG, ModuleScriptText());
        user.SetTypeLib(TypeLib());
        g_orvEventLogModule.SetRegistryBackend(&user);
        for (const OrvRegistryOperation& operation : c.planted) user.Plant(operation);
        // Taken after planting, so it holds exactly what the removal must leave.
        const Lines before = user.Dump();
        ASSERT_EQ(S_OK, DllInstall(TRUE, L"user"));
        EXPECT_EQ(S_OK, DllInstall(FALSE, L"user"));
        EXPECT_EQ(before, user.Dump());
        // The type library's keys were deleted as ordinary keys, without UnregisterTypeLib, which
        // works on the machine-wide registration.
        EXPECT_EQ(0, user.TypeLibRemovals());
        // Removing again finds nothing to delete, which is no failure.
        EXPECT_EQ(S_OK, DllInstall(FALSE, L"user"));
        EXPECT_EQ(before, user.Dump());
    }
    g_orvEventLogModule.SetRegistryBackend(&registry);
}

TEST_F(ModuleRegistration, PerUserUninstallLeavesTheOtherArchitecturesTypeLibrary) {
    // The 64-bit build registered the same library version for the same user.
    const std::string libid = BracedText(LIBID_ORVEVENTLOGLib);
    // Widening character by character is enough here, since a GUID's text is plain ASCII.
    const std::wstring version =
        L"Software\\Classes\\TypeLib\\" + std::wstring(libid.begin(), libid.end()) + L"\\1.0";
    ASSERT_EQ(S_OK, DllInstall(TRUE, L"user"));
    registry.Plant(SetString(version + L"\\409\\win64", L"", L"C:\\x64\\OrvEventLog.dll",
                             OrvRegistryRoot::CurrentUser));

    EXPECT_EQ(S_OK, DllInstall(FALSE, L"user"));
    const std::string kept = "HKCU\\" + Narrow(version);
    // Just the win32 key goes from the library. The version's name, FLAGS and HELPDIR serve both
    // architectures, so they stay as long as win64 is there, while the script's keys, AppID and
    // CLSID are gone.
    EXPECT_EQ((Lines{"HKCU\\Software", "HKCU\\Software\\Classes", "HKCU\\Software\\Classes\\TypeLib",
                     "HKCU\\Software\\Classes\\TypeLib\\" + BracedText(LIBID_ORVEVENTLOGLib),
                     kept, kept + " [(default)] = OrvEventLog 1.0 Type Library", kept + "\\409",
                     kept + "\\409\\win64", kept + "\\409\\win64 [(default)] = C:\\x64\\OrvEventLog.dll",
                     kept + "\\FLAGS", kept + "\\FLAGS [(default)] = 8", kept + "\\HELPDIR",
                     kept + "\\HELPDIR [(default)] = C:\\Program Files\\Orv's {Tools}"}),
              registry.Dump());
}

TEST_F(ModuleRegistration, InstallWithoutACommandLineRegistersMachineWide) {
    // The cast gives both list elements the same type; a bare nullptr beside a string literal
    // would not compile in this loop.
    for (const wchar_t* commandLine : {static_cast<const wchar_t*>(nullptr), L""}) {
        SCOPED_TRACE(commandLine ? "empty" : "null");
        EXPECT_EQ(S_OK, DllInstall(TRUE, commandLine));
        EXPECT_EQ(Registered(), registry.Dump());
        EXPECT_EQ(S_OK, DllInstall(FALSE, commandLine));
        // The empty parents remain and the second round registers on top of them, with the same
        // listing as in an empty registry.
        EXPECT_EQ((Lines{"HKCR\\AppID", "HKCR\\CLSID"}), registry.Dump());
    }
    EXPECT_EQ(2, registry.TypeLibRegistrations());
    EXPECT_EQ(2, registry.TypeLibRemovals());
}

TEST_F(ModuleRegistration, AnUnknownInstallCommandLineChangesNothing) {
    // With a registration in place, a command line wrongly taken as a removal would show in the
    // listing.
    ASSERT_EQ(S_OK, DllInstall(TRUE, L"user"));
    const Lines before = registry.Dump();
    // The listing alone would miss an install that rewrites the same values, so the calls to Apply
    // are compared too.
    const int applied = registry.ApplyCalls();
    // Near misses of "user": a longer word, another word, a prefix and a trailing space. The match
    // ignores case but not extra characters.
    for (const wchar_t* commandLine : {L"users", L"machine", L"/i:user", L"user "}) {
        SCOPED_TRACE(Narrow(commandLine));
        for (BOOL install : {TRUE, FALSE}) {
            EXPECT_EQ(E_INVALIDARG, DllInstall(install, commandLine));
        }
    }
    EXPECT_EQ(before, registry.Dump());
    EXPECT_EQ(applied, registry.ApplyCalls());
    EXPECT_EQ(0, registry.TypeLibRegistrations());
    EXPECT_EQ(0, registry.TypeLibRemovals());
}

TEST_F(ModuleRegistration, APerUserTypeLibraryFailureTakesTheScriptsKeysAway) {
    const HRESULT failure = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    registry.FailTypeLib(failure);
    // A per-user install does not call RegisterTypeLib, so what fails here is DescribeTypeLib,
    // which supplies the values for the library's keys.
    EXPECT_EQ(failure, DllInstall(TRUE, L"user"));
    // Even HKCU\Software and its Classes key are gone, as they did not exist before the install.
    EXPECT_EQ(Lines{}, registry.Dump());
}

#ifndef _WIN32
// With no backend set, a build for another platform than Windows has nothing to write to and says
// so with E_NOTIMPL.
TEST_F(ModuleRegistration, NativelyThereIsNoSystemRegistry) {
    g_orvEventLogModule.SetRegistryBackend(nullptr);
    EXPECT_EQ(E_NOTIMPL, DllRegisterServer());
    EXPECT_EQ(E_NOTIMPL, DllUnregisterServer());
}
#endif

}  // namespace
