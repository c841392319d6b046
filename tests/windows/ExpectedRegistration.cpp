/*
 * Checks the registry entries of the event log class below a root and key prefix that the caller
 * chooses. One table gives the data expected in single values, the other the full set of value
 * names and subkeys of each key, so both wrong data and surplus entries are reported. The server's
 * path depends on where the module was built, so it is compared separately at the end. Mismatches
 * against the tables do not stop the run, so one call can report several.
 */
#include "ExpectedRegistration.h"

#include "ModulePaths.h"
#include "RegistryReading.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvtest {

namespace {

using Names = std::vector<std::wstring>;

// An empty name means the key's default value.
struct ValueCase {
    std::wstring key;
    std::wstring name;
    std::wstring data;
};

// Every key the module writes, with exactly these values and subkeys.
struct KeyCase {
    std::wstring key;
    Names values;
    Names subkeys;
};

// The braces are part of the text, which serves both as the data of the class's AppID value and as
// a key name under AppID.
const wchar_t kAppId[] = L"{006433C9-3731-4B13-8301-B0D3BC72D054}";

// The default value of InprocServer32 is left out because its data is a file path, which needs a
// path comparison instead of an equal string.
std::vector<ValueCase> ExpectedValues() {
    const std::wstring clsid = Braced(CLSID_OrvEventLog);
    return {
        {L"OrvEventLog.OrvEventLog.1", L"", L"OrvEventLog Class"},
        {L"OrvEventLog.OrvEventLog.1\\CLSID", L"", clsid},
        {L"OrvEventLog.OrvEventLog", L"", L"OrvEventLog Class"},
        {L"OrvEventLog.OrvEventLog\\CLSID", L"", clsid},
        {L"OrvEventLog.OrvEventLog\\CurVer", L"", L"OrvEventLog.OrvEventLog.1"},
        {ClassKey(), L"", L"OrvEventLog Class"},
        {ClassKey(), L"AppID", kAppId},
        {L"AppID\\" + std::wstring(kAppId), L"", L"OrvEventLog"},
        // Empty: the system's DLL surrogate, for clients in another process.
        {L"AppID\\" + std::wstring(kAppId), L"DllSurrogate", L""},
        {ClassKey() + L"\\ProgID", L"", L"OrvEventLog.OrvEventLog.1"},
        {ClassKey() + L"\\VersionIndependentProgID", L"", L"OrvEventLog.OrvEventLog"},
        {ClassKey() + L"\\InprocServer32", L"ThreadingModel", L"Both"},
        {ClassKey() + L"\\TypeLib", L"", Braced(LIBID_ORVEVENTLOGLib)},
    };
}

// The lists are compared as vectors, so order matters as well as content. Each is written in
// alphabetical order, with the default value's empty name first; a new entry has to go in its
// sorted place.
std::vector<KeyCase> ExpectedKeys() {
    return {
        {L"OrvEventLog.OrvEventLog.1", {L""}, {L"CLSID"}},
        {L"OrvEventLog.OrvEventLog.1\\CLSID", {L""}, {}},
        {L"OrvEventLog.OrvEventLog", {L""}, {L"CLSID", L"CurVer"}},
        {L"OrvEventLog.OrvEventLog\\CLSID", {L""}, {}},
        {L"OrvEventLog.OrvEventLog\\CurVer", {L""}, {}},
        {ClassKey(), {L"", L"AppID"},
         {L"InprocServer32", L"ProgID", L"TypeLib", L"VersionIndependentProgID"}},
        {L"AppID\\" + std::wstring(kAppId), {L"", L"DllSurrogate"}, {}},
        {ClassKey() + L"\\ProgID", {L""}, {}},
        {ClassKey() + L"\\VersionIndependentProgID", {L""}, {}},
        {ClassKey() + L"\\InprocServer32", {L"", L"ThreadingModel"}, {}},
        {ClassKey() + L"\\TypeLib", {L""}, {}},
    };
}

}  // namespace

// The prefix is joined to each key as it stands, so it must be empty or end in a backslash. With
// "Software\\Classes\\" the first key read is "Software\\Classes\\OrvEventLog.OrvEventLog.1".
void ExpectEventLogRegistration(HKEY root, const std::wstring& classes) {
    for (const ValueCase& c : ExpectedValues()) {
        SCOPED_TRACE(Narrow(classes + c.key + L" [" + c.name + L"]"));
        EXPECT_EQ(std::optional<std::wstring>(c.data), ReadString(classes + c.key, c.name, root));
    }
    for (const KeyCase& c : ExpectedKeys()) {
        SCOPED_TRACE(Narrow(classes + c.key));
        EXPECT_EQ(c.values, ValueNames(classes + c.key, root));
        EXPECT_EQ(c.subkeys, SubkeyNames(classes + c.key, root));
    }
    // The server is the module file with its full path.
    const std::optional<std::wstring> server =
        ReadString(classes + ClassKey() + L"\\InprocServer32", L"", root);
    // Fatal because the next line dereferences server. It returns from this function only, and the
    // calling test goes on.
    ASSERT_TRUE(server);
    EXPECT_TRUE(SamePath(BuiltModulePath(), *server))
        << Narrow(*server) << " is not " << Narrow(BuiltModulePath());
}


}  // namespace orvtest
