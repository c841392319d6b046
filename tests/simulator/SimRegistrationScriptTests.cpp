// The simulator's registration script, as the framework's registrar reads
// it: the class key under the connection component's class id, its
// in-process server and the threading model "Both", its AppID, under which
// a client in another process gets it in the DLL surrogate, all of it
// removed again on unregistration.
#include "connection/OrvConnection.h"
#include "framework/OrvRegistrationScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace simtest {
// The array's definition needs external linkage as well, since a const array at namespace scope is
// otherwise private to its source file and the link would fail.
extern const char kSimulatorScript[];
// The simulator's application id, as its build configures it.
const wchar_t kSimulatorAppId[] = ORV_TEST_SIMULATOR_APPID;
}

namespace {

std::wstring ScriptText() {
    // Reads up to the terminating NUL, so the script must end in one and hold none inside. Each
    // char is then widened by itself with no decoding, which keeps the text right only while the
    // script is plain ASCII.
    const std::string narrow(simtest::kSimulatorScript);
    return std::wstring(narrow.begin(), narrow.end());
}

std::wstring ClassKey() {
    OLECHAR text[64] = {};
    // StringFromGUID2 counts the terminating NUL: 38 characters for the braced id plus one make
    // 39. It returns 0 when the buffer is too small.
    EXPECT_EQ(39, StringFromGUID2(CLSID_OrvConnection, text, 64));
    return std::wstring(L"CLSID\\") + text;
}

// Parses the script for one mode and returns the resulting operations, which the tests compare as
// data. A parse failure is reported with its line, column and reason but does not stop the test,
// so the comparisons after it may fail too.
std::vector<OrvRegistryOperation> Operations(OrvRegistrationMode mode) {
    const OrvScriptReplacement replacements[] = {
        {L"MODULE", L"C:\\sim dir\\OrvControllerSim.dll"},
        {L"APPID", L""},
    };
    std::vector<OrvRegistryOperation> operations;
    OrvScriptFault fault;
    // The literal 2 is the length of the replacements array and must change with it.
    EXPECT_EQ(S_OK, OrvParseRegistrationScript(ScriptText(), replacements, 2, mode, &operations,
                                               &fault))
        << "line " << fault.line << " column " << fault.column << ": " << fault.reason;
    return operations;
}

// Looks for an equal operation at any position, so these tests prove that an operation is present,
// not where it stands in relation to the others.
bool Has(const std::vector<OrvRegistryOperation>& operations, const OrvRegistryOperation& wanted) {
    return std::find(operations.begin(), operations.end(), wanted) != operations.end();
}

// An empty name means the key's default value, as in the registry itself. Fields not set here keep
// the defaults of OrvRegistryOperation.
OrvRegistryOperation SetString(const std::wstring& key, const std::wstring& name,
                               const std::wstring& text) {
    OrvRegistryOperation op;
    op.action = OrvRegistryAction::SetValue;
    op.root = OrvRegistryRoot::ClassesRoot;
    op.key = key;
    op.valueName = name;
    op.type = OrvRegistryValueType::String;
    op.text = text;
    return op;
}

OrvRegistryOperation DeleteTree(const std::wstring& key) {
    OrvRegistryOperation op;
    op.action = OrvRegistryAction::DeleteTree;
    op.root = OrvRegistryRoot::ClassesRoot;
    op.key = key;
    return op;
}

TEST(SimRegistrationScript, RegistersTheInProcessServerWithThreadingModelBoth) {
    const std::vector<OrvRegistryOperation> operations = Operations(OrvRegistrationMode::Register);
    const std::wstring key = ClassKey();
    // The class key is made anew, whatever was there.
    ASSERT_FALSE(operations.empty());
    EXPECT_TRUE(Has(operations, DeleteTree(key)));
    EXPECT_TRUE(Has(operations, SetString(key, L"", L"OrvControllerSim Class")));
    // The module path has a space in it, so this also shows that the replacement arrives whole as
    // one value.
    EXPECT_TRUE(Has(operations, SetString(key + L"\\InprocServer32", L"",
                                          L"C:\\sim dir\\OrvControllerSim.dll")));
    EXPECT_TRUE(Has(operations, SetString(key + L"\\InprocServer32", L"ThreadingModel", L"Both")));
    EXPECT_TRUE(Has(operations, SetString(key + L"\\ProgID", L"", L"OrvControllerSim.ControllerSim.1")));
    // substr(6) cuts off the six characters of "CLSID\" and leaves the class id in braces, which
    // is what the ProgID's CLSID key has to hold.
    EXPECT_TRUE(Has(operations, SetString(L"OrvControllerSim.ControllerSim.1\\CLSID", L"",
                                          key.substr(6))));
    // The ProgID without a version names the current versioned one through CurVer.
    EXPECT_TRUE(Has(operations, SetString(L"OrvControllerSim.ControllerSim\\CurVer", L"",
                                          L"OrvControllerSim.ControllerSim.1")));
}

TEST(SimRegistrationScript, TheClassRunsInTheDllSurrogateUnderItsOwnAppId) {
    const std::wstring appId = simtest::kSimulatorAppId;
    const std::wstring appKey = L"AppID\\" + appId;
    const std::vector<OrvRegistryOperation> operations = Operations(OrvRegistrationMode::Register);
    // COM goes from the class to its AppID key through this value; without it the DllSurrogate
    // entry below would have no effect on the class.
    EXPECT_TRUE(Has(operations, SetString(ClassKey(), L"AppID", appId)));
    EXPECT_TRUE(Has(operations, DeleteTree(appKey)));
    EXPECT_TRUE(Has(operations, SetString(appKey, L"", L"OrvControllerSim")));
    // An empty DllSurrogate: the system's own surrogate.
    EXPECT_TRUE(Has(operations, SetString(appKey, L"DllSurrogate", L"")));

    const std::vector<OrvRegistryOperation> removal =
        Operations(OrvRegistrationMode::Unregister);
    EXPECT_TRUE(Has(removal, DeleteTree(appKey)));
    // Only the simulator's own subkey may go. Deleting "AppID" itself would take the entries of
    // every other application with it.
    EXPECT_FALSE(Has(removal, DeleteTree(L"AppID")));
}

TEST(SimRegistrationScript, UnregistrationRemovesTheClassAndKeepsTheClsidRoot) {
    const std::vector<OrvRegistryOperation> operations =
        Operations(OrvRegistrationMode::Unregister);
    EXPECT_TRUE(Has(operations, DeleteTree(ClassKey())));
    EXPECT_TRUE(Has(operations, DeleteTree(L"OrvControllerSim.ControllerSim.1")));
    EXPECT_TRUE(Has(operations, DeleteTree(L"OrvControllerSim.ControllerSim")));
    // CLSID is shared by all registered classes, so a delete must name the subkey of this class.
    EXPECT_FALSE(Has(operations, DeleteTree(L"CLSID")));
    // Has can only confirm single operations, so this loop covers the rest of the list: nothing in
    // the removal may write a value or create a key.
    for (const OrvRegistryOperation& op : operations) {
        EXPECT_NE(OrvRegistryAction::SetValue, op.action);
        EXPECT_NE(OrvRegistryAction::CreateKey, op.action);
    }
}

}  // namespace
