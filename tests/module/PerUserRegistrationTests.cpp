// The pieces of per-user registration on their own: DllInstall's command
// line, the classes root moved below HKCU\Software\Classes, and the keys of a
// type library that the module writes itself.
#include "RegistryOperationPrinting.h"
#include "framework/OrvPerUserRegistration.h"
#include "framework/OrvTypeLibRegistration.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvtest;

namespace {

using Operations = std::vector<OrvRegistryOperation>;

// Differs from both scopes the parser can report, so finding it unchanged proves that a refused
// command line does not touch the output.
constexpr OrvRegistrationScope kUnset = static_cast<OrvRegistrationScope>(0x5a);

TEST(InstallCommandLine, OnlyUserAndNoneAreKnown) {
    // The whole text has to match, without regard to case. Blanks are not trimmed and prefixes are
    // not accepted, so " user" and "use" fail. A missing or empty command line is valid and means
    // the machine; the word "machine" itself is not.
    static const struct {
        const OLECHAR* commandLine;
        HRESULT result;
        OrvRegistrationScope scope;
    } kCases[] = {
        {L"user", S_OK, OrvRegistrationScope::User},
        {L"USER", S_OK, OrvRegistrationScope::User},
        {L"User", S_OK, OrvRegistrationScope::User},
        {nullptr, S_OK, OrvRegistrationScope::Machine},
        {L"", S_OK, OrvRegistrationScope::Machine},
        {L"users", E_INVALIDARG, kUnset},
        {L"use", E_INVALIDARG, kUnset},
        {L" user", E_INVALIDARG, kUnset},
        {L"user ", E_INVALIDARG, kUnset},
        {L"/user", E_INVALIDARG, kUnset},
        {L"machine", E_INVALIDARG, kUnset},
        {L"user,machine", E_INVALIDARG, kUnset},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.commandLine ? Narrow(c.commandLine) : std::string("(null)"));
        // Set anew for every case, so that a result from the case before cannot pass for this one.
        OrvRegistrationScope scope = kUnset;
        EXPECT_EQ(c.result, OrvParseInstallCommandLine(c.commandLine, &scope));
        EXPECT_EQ(c.scope, scope);
    }
    EXPECT_EQ(E_POINTER, OrvParseInstallCommandLine(L"user", nullptr));
}

TEST(ClassesRootToUser, MovesOnlyTheClassesRoot) {
    // The first four entries use the default root, the classes root, and cover different kinds of
    // operation. The next three name other roots and have to come through unchanged, including the
    // one that is already below the current user.
    Operations operations = {
        DeleteTree(L"CLSID\\{1}"),
        SetString(L"Foo.Bar", L"", L"Foo"),
        SetDword(L"CLSID\\{1}\\InprocServer32", L"Flags", 17),
        DeleteTreeIfUnused(L"TypeLib\\{2}\\1.0", L"FLAGS\\HELPDIR"),
        SetString(L"Software\\Orv", L"Path", L"x", OrvRegistryRoot::LocalMachine),
        CreateKey(L"Software\\Orv", OrvRegistryRoot::CurrentUser),
        DeleteValue(L"S-1-5-18\\Orv", L"v", OrvRegistryRoot::Users),
        // The root itself stays refused: it becomes the user's root, not
        // the user's whole classes key.
        DeleteTree(L""),
    };
    // The list is changed in place and keeps its order. A classes key gets a new root and the
    // prefix Software\Classes\, so CLSID\{1} becomes Software\Classes\CLSID\{1}. Value names, data
    // and the subkey names in FLAGS\HELPDIR are not paths from the root and stay as they are.
    ASSERT_EQ(S_OK, OrvMoveClassesRootToUser(&operations));
    const OrvRegistryRoot user = OrvRegistryRoot::CurrentUser;
    EXPECT_EQ((Operations{
                  DeleteTree(L"Software\\Classes\\CLSID\\{1}", user),
                  SetString(L"Software\\Classes\\Foo.Bar", L"", L"Foo", user),
                  SetDword(L"Software\\Classes\\CLSID\\{1}\\InprocServer32", L"Flags", 17, user),
                  DeleteTreeIfUnused(L"Software\\Classes\\TypeLib\\{2}\\1.0", L"FLAGS\\HELPDIR",
                                     user),
                  SetString(L"Software\\Orv", L"Path", L"x", OrvRegistryRoot::LocalMachine),
                  CreateKey(L"Software\\Orv", user),
                  DeleteValue(L"S-1-5-18\\Orv", L"v", OrvRegistryRoot::Users),
                  DeleteTree(L"", user),
              }),
              operations);
    EXPECT_EQ(E_POINTER, OrvMoveClassesRootToUser(nullptr));
}

// A sample library whose numbers tell the number formats apart and whose paths hold an apostrophe,
// blanks and braces. Those characters have a meaning in a registration script; here they must
// reach the registry values unaltered.
OrvTypeLibDescription Library() {
    OrvTypeLibDescription library;
    library.libid = {0x26c3adfd, 0xea2e, 0x41db, {0xa2, 0xd3, 0x18, 0x27, 0x8f, 0x72, 0x18, 0xe8}};
    library.majorVersion = 10;  // written in hexadecimal, as the system reads it
    library.minorVersion = 31;
    library.lcid = 0x409;
    library.flags = 8;
    library.text = L"Orv 10.31 Type Library";
    library.path = L"C:\\Orv's {Tools}\\Orv.dll";
    library.helpFolder = L"C:\\Orv's {Tools}";
    return library;
}

// Version 10.31 gives a.1f: 10 is a, and 31 is 1 * 16 + 15, so 1f. The version is in lowercase
// digits, while the library id is in uppercase.
const std::wstring kVersionKey = L"TypeLib\\{26C3ADFD-EA2E-41DB-A2D3-18278F7218E8}\\a.1f";

TEST(TypeLibKeys, RegistrationWritesTheVersionItsFlagsHelpFolderAndFile) {
    // The language id is written in hexadecimal without leading zeros or a prefix: 0x409 gives
    // 409, 0 gives 0, and 0x10407 keeps all five digits. win64 changes only the last component of
    // the file key.
    static const struct {
        bool win64;
        LCID lcid;
        const wchar_t* fileKey;
    } kCases[] = {
        {false, 0x409, L"\\409\\win32"},
        {true, 0x409, L"\\409\\win64"},
        {false, 0, L"\\0\\win32"},
        {false, 0x10407, L"\\10407\\win32"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Narrow(c.fileKey));
        OrvTypeLibDescription library = Library();
        library.win64 = c.win64;
        library.lcid = c.lcid;
        Operations operations = {CreateKey(L"Earlier")};  // appended to, never replaced
        ASSERT_EQ(S_OK, OrvTypeLibOperations(library, OrvRegistrationMode::Register, &operations));
        // None of the library's operations deletes anything, so the files registered for another
        // language or platform under the same version stay registered.
        EXPECT_EQ((Operations{
                      CreateKey(L"Earlier"),
                      SetString(kVersionKey, L"", L"Orv 10.31 Type Library"),
                      SetString(kVersionKey + L"\\FLAGS", L"", L"8"),
                      SetString(kVersionKey + L"\\HELPDIR", L"", L"C:\\Orv's {Tools}"),
                      SetString(kVersionKey + c.fileKey, L"", L"C:\\Orv's {Tools}\\Orv.dll"),
                  }),
                  operations);
    }
}

TEST(TypeLibKeys, RemovalLeavesWhatAnotherRegistrationStillUses) {
    Operations operations;
    ASSERT_EQ(S_OK, OrvTypeLibOperations(Library(), OrvRegistrationMode::Unregister, &operations));
    // The order runs from the inside out, since a parent can only count as unused once its child
    // is gone. The file key is this registration's own and goes unconditionally; the language,
    // version and library keys go only if nothing else needs them. The version key's entry carries
    // FLAGS and HELPDIR, the subkeys that registration writes next to the language keys, which
    // would otherwise keep it in place for good.
    EXPECT_EQ((Operations{
                  DeleteTree(kVersionKey + L"\\409\\win32"),
                  DeleteTreeIfUnused(kVersionKey + L"\\409", L""),
                  DeleteTreeIfUnused(kVersionKey, L"FLAGS\\HELPDIR"),
                  DeleteTreeIfUnused(L"TypeLib\\{26C3ADFD-EA2E-41DB-A2D3-18278F7218E8}", L""),
              }),
              operations);
    EXPECT_EQ(E_POINTER, OrvTypeLibOperations(Library(), OrvRegistrationMode::Register, nullptr));
}

TEST(TypeLibKeys, AnAutomationInterfaceIsMarshaledFromTheLibrary) {
    OrvTypeLibDescription library = Library();
    // Flags not set here keep their defaults, which makes this an ordinary automation interface;
    // the second half of the test turns the same entry into a dispinterface.
    library.interfaces.push_back(OrvTypeLibInterface{
        {0x8a8d19ee, 0xf18f, 0x40cd, {0xbf, 0x9e, 0xf8, 0x01, 0xfd, 0x9a, 0x9a, 0xae}},
        L"IOrvEventLogReader"});
    const std::wstring key = L"Interface\\{8A8D19EE-F18F-40CD-BF9E-F801FD9A9AAE}";
    // The class id of the system's type library marshaler, which builds proxies and stubs from the
    // library's description. That is why the interface's TypeLib key has to name both the library
    // and its version.
    const wchar_t* marshaler = L"{00020424-0000-0000-C000-000000000046}";
    Operations operations;
    ASSERT_EQ(S_OK, OrvTypeLibOperations(library, OrvRegistrationMode::Register, &operations));
    // Four operations for the library itself and five for the interface. The check has to end the
    // test on failure, because the comparison below skips the first four by iterator arithmetic.
    ASSERT_EQ(9u, operations.size());
    EXPECT_EQ((Operations{
                  SetString(key, L"", L"IOrvEventLogReader"),
                  SetString(key + L"\\ProxyStubClsid", L"", marshaler),
                  SetString(key + L"\\ProxyStubClsid32", L"", marshaler),
                  SetString(key + L"\\TypeLib", L"", L"{26C3ADFD-EA2E-41DB-A2D3-18278F7218E8}"),
                  SetString(key + L"\\TypeLib", L"Version", L"a.1f"),
              }),
              Operations(operations.begin() + 4, operations.end()));

    // A dispinterface's calls cross as IDispatch calls.
    library.interfaces.back().dispatchOnly = true;
    // The operations are appended, so without this the indexes below would still point into the
    // first run.
    operations.clear();
    ASSERT_EQ(S_OK, OrvTypeLibOperations(library, OrvRegistrationMode::Register, &operations));
    // Index 6 is the third interface operation: 0 to 3 belong to the library, 4 is the interface's
    // name and 5 is ProxyStubClsid. The expected class id is the system's marshaler for IDispatch.
    EXPECT_EQ(SetString(key + L"\\ProxyStubClsid32", L"", L"{00020420-0000-0000-C000-000000000046}"),
              operations.at(6));

    operations.clear();
    ASSERT_EQ(S_OK, OrvTypeLibOperations(library, OrvRegistrationMode::Unregister, &operations));
    // On removal the interface key goes as a whole, after the library's own keys.
    EXPECT_EQ(DeleteTree(key), operations.back());
}

}  // namespace
