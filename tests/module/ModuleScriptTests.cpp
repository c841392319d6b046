// The module's own registration script (module/OrvEventLog.rgs.in): the keys
// and values it writes, and what its removal deletes.
#include "ModuleScript.h"
#include "RegistryOperationPrinting.h"
#include "framework/OrvRegistrationScript.h"
#include "OrvEventLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

using Ops = std::vector<OrvRegistryOperation>;

// The result has the form the registry uses: uppercase hexadecimal digits inside braces.
// StringFromGUID2 counts the terminating NUL, so 38 characters make 39, which is exactly the
// buffer size; a shorter buffer would make it return 0.
std::wstring Braced(REFGUID guid) {
    OLECHAR text[39] = {};
    EXPECT_EQ(39, StringFromGUID2(guid, text, 39));
    return text;
}

const wchar_t kModule[] = L"C:\\Program Files\\Orv\\OrvEventLog.dll";
// Spelled out here and not taken from a GUID constant, so a new application id in the script has
// to be entered here as well.
const wchar_t kAppId[] = L"{006433C9-3731-4B13-8301-B0D3BC72D054}";

// Runs the real script through the parser with a fixed module path. APPID is replaced by empty
// text, yet the expected operations hold kAppId, so that id has to stand in the script itself. A
// refused script is reported with its line and column but does not stop the test; the comparison
// in the caller then fails too.
Ops ParseModuleScript(OrvRegistrationMode mode) {
    const OrvScriptReplacement replacements[] = {{L"MODULE", kModule}, {L"APPID", L""}};
    Ops operations;
    OrvScriptFault fault;
    EXPECT_EQ(S_OK, OrvParseRegistrationScript(ModuleScriptText(), replacements, 2, mode,
                                               &operations, &fault))
        << "line " << fault.line << ", column " << fault.column << ": " << fault.reason;
    return operations;
}

TEST(ModuleScript, RegistersBothProgramIdsAndTheClassKey) {
    const std::wstring clsid = Braced(CLSID_OrvEventLog);
    const std::wstring libid = Braced(LIBID_ORVEVENTLOGLib);
    const std::wstring classKey = L"CLSID\\" + clsid;
    // The vectors are compared element by element, so the order counts as much as the content: a
    // key comes before its values, and a parent before its subkeys. CLSID and AppID are shared
    // with other software and are only created; the DeleteTree entries name just the module's own
    // keys below them.
    const Ops expected = {
        CreateKey(L"OrvEventLog.OrvEventLog.1"),
        SetString(L"OrvEventLog.OrvEventLog.1", L"", L"OrvEventLog Class"),
        CreateKey(L"OrvEventLog.OrvEventLog.1\\CLSID"),
        SetString(L"OrvEventLog.OrvEventLog.1\\CLSID", L"", clsid),
        CreateKey(L"OrvEventLog.OrvEventLog"),
        SetString(L"OrvEventLog.OrvEventLog", L"", L"OrvEventLog Class"),
        CreateKey(L"OrvEventLog.OrvEventLog\\CLSID"),
        SetString(L"OrvEventLog.OrvEventLog\\CLSID", L"", clsid),
        CreateKey(L"OrvEventLog.OrvEventLog\\CurVer"),
        SetString(L"OrvEventLog.OrvEventLog\\CurVer", L"", L"OrvEventLog.OrvEventLog.1"),
        CreateKey(L"CLSID"),
        // The class key is written from scratch every time.
        DeleteTree(classKey),
        CreateKey(classKey),
        SetString(classKey, L"", L"OrvEventLog Class"),
        SetString(classKey, L"AppID", kAppId),
        CreateKey(classKey + L"\\ProgID"),
        SetString(classKey + L"\\ProgID", L"", L"OrvEventLog.OrvEventLog.1"),
        CreateKey(classKey + L"\\VersionIndependentProgID"),
        SetString(classKey + L"\\VersionIndependentProgID", L"", L"OrvEventLog.OrvEventLog"),
        CreateKey(classKey + L"\\InprocServer32"),
        SetString(classKey + L"\\InprocServer32", L"", kModule),
        SetString(classKey + L"\\InprocServer32", L"ThreadingModel", L"Both"),
        CreateKey(classKey + L"\\TypeLib"),
        SetString(classKey + L"\\TypeLib", L"", libid),
        // Its application id puts it in the system's DLL surrogate (the
        // empty DllSurrogate) for clients in another process.
        CreateKey(L"AppID"),
        DeleteTree(L"AppID\\" + std::wstring(kAppId)),
        CreateKey(L"AppID\\" + std::wstring(kAppId)),
        SetString(L"AppID\\" + std::wstring(kAppId), L"", L"OrvEventLog"),
        SetString(L"AppID\\" + std::wstring(kAppId), L"DllSurrogate", L""),
    };
    EXPECT_EQ(expected, ParseModuleScript(OrvRegistrationMode::Register));
}

TEST(ModuleScript, RemovalDeletesWhatItWroteAndKeepsClsid) {
    // Only the topmost keys the script owns appear, because deleting a tree takes its values and
    // subkeys along. There must be no entry for CLSID or AppID themselves: deleting either would
    // remove the registrations of every other class or application on the machine.
    const Ops expected = {
        DeleteTree(L"OrvEventLog.OrvEventLog.1"),
        DeleteTree(L"OrvEventLog.OrvEventLog"),
        DeleteTree(L"CLSID\\" + Braced(CLSID_OrvEventLog)),
        DeleteTree(L"AppID\\" + std::wstring(kAppId)),
    };
    EXPECT_EQ(expected, ParseModuleScript(OrvRegistrationMode::Unregister));
}

TEST(ModuleScript, IsPlainAsciiText) {
    // It goes into the module as 8-bit text and is widened with the ANSI code
    // page, which leaves ASCII as it is on every system.
    for (const char* c = kModuleScript; *c; ++c) {
        // The test holds whether char is signed or not: a byte such as 0xE9 is negative in the
        // first case and fails the lower bound, and is 233 in the second and fails the upper one.
        // Tabs and carriage returns are refused as well; the line feed is the one control
        // character let through.
        ASSERT_TRUE(*c == '\n' || (*c >= 0x20 && *c < 0x7F)) << "byte " << (c - kModuleScript);
    }
}

}  // namespace
