// The registration-script parser, from script text to operation list: what
// registration writes, what removal deletes, and the scripts it refuses
// before anything could be written.
#include "RegistryOperationPrinting.h"
#include "framework/OrvRegistrationScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

using Ops = std::vector<OrvRegistryOperation>;
constexpr auto kRegister = OrvRegistrationMode::Register;
constexpr auto kRemove = OrvRegistrationMode::Unregister;
// CreateKey and its relatives stand for the classes root when no root is passed, so only the other
// roots need a short name here.
constexpr auto HKCU = OrvRegistryRoot::CurrentUser;
constexpr auto HKLM = OrvRegistryRoot::LocalMachine;
constexpr auto HKU = OrvRegistryRoot::Users;

// The values are chosen to do harm if they were read as script text. The path holds an apostrophe,
// braces and percent signs, which must not end a quoted text, open a block or start another
// replacement. APPID is empty, and FLAG spells a keyword.
const OrvScriptReplacement kReplacements[] = {
    {L"MODULE", L"C:\\Orv's {dir}\\Orv%Log%.dll"},
    {L"APPID", L""},
    {L"FLAG", L"NoRemove"},
};

// Parses with the replacements above. Callers that do not care where a script failed leave out the
// fault, which then goes to the parser as null.
HRESULT Parse(const std::wstring& script, OrvRegistrationMode mode, Ops* operations,
              OrvScriptFault* fault = nullptr) {
    return OrvParseRegistrationScript(script, kReplacements, std::size(kReplacements), mode,
                                      operations, fault);
}

struct ScriptCase {
    // Filled from __LINE__ in each row, so that a failure message leads straight to the row in the
    // table.
    int line;
    const wchar_t* script;
    OrvRegistrationMode mode;
    Ops expected;
};

// Registration emits the operations in the order of the script: for each key its creation, then
// its default value, then what its block holds. A { B = s 'x' { C } } D thus gives A, A\B, the
// value x, A\B\C and D. ForceRemove puts a DeleteTree in front of the key's creation.
TEST(RegistrationScript, ParsesIntoOperations) {
    // Removal emits one DeleteTree for the topmost key that may go and nothing for what lies below
    // it. In A { B { NoRemove C { D } } E } F, the keys A, B and C have to stay because of C,
    // which leaves A\B\C\D, A\E and F to delete. In a key marked NoRemove itself, the values the
    // script set are deleted one by one.
    const ScriptCase cases[] = {
        {__LINE__, L"", kRegister, {}},
        {__LINE__, L"  \r\n\t ", kRegister, {}},
        {__LINE__, L"HKCR { }", kRegister, {}},
        {__LINE__, L"HKCR { A }", kRegister, {CreateKey(L"A")}},
        {__LINE__, L"HKCR { A = s 'text' }", kRegister,
         {CreateKey(L"A"), SetString(L"A", L"", L"text")}},
        {__LINE__, L"HKCR { 'Software\\Orv' { Sub } }", kRegister,
         {CreateKey(L"Software\\Orv"), CreateKey(L"Software\\Orv\\Sub")}},
        {__LINE__, L"HKCR { A { B = s 'x' { C } } D }", kRegister,
         {CreateKey(L"A"), CreateKey(L"A\\B"), SetString(L"A\\B", L"", L"x"),
          CreateKey(L"A\\B\\C"), CreateKey(L"D")}},
        {__LINE__, L"HKCR { A { val One = s '1' val Two = d 2 val Three = d 0x1F val Four = d '4' } }",
         kRegister,
         {CreateKey(L"A"), SetString(L"A", L"One", L"1"), SetDword(L"A", L"Two", 2),
          SetDword(L"A", L"Three", 31), SetDword(L"A", L"Four", 4)}},
        {__LINE__, L"HKCR { A { val Max = d 4294967295 } }", kRegister,
         {CreateKey(L"A"), SetDword(L"A", L"Max", 0xFFFFFFFFu)}},
        // Values and keys in script order.
        {__LINE__, L"HKCR { A { B val V = s 'v' C } }", kRegister,
         {CreateKey(L"A"), CreateKey(L"A\\B"), SetString(L"A", L"V", L"v"), CreateKey(L"A\\C")}},
        {__LINE__, L"HKCR { ForceRemove A = s 'a' { B } }", kRegister,
         {DeleteTree(L"A"), CreateKey(L"A"), SetString(L"A", L"", L"a"), CreateKey(L"A\\B")}},
        {__LINE__, L"HKCR { NoRemove A { B } }", kRegister, {CreateKey(L"A"), CreateKey(L"A\\B")}},
        {__LINE__, L"HKCR { noremove A { FORCEREMOVE B { VAL x = S 'y' } } }", kRegister,
         {CreateKey(L"A"), DeleteTree(L"A\\B"), CreateKey(L"A\\B"), SetString(L"A\\B", L"x", L"y")}},
        // Quoted names: blanks, doubled quotes, keyword names, an empty value name.
        {__LINE__, L"HKCR { 'Two Words' { val 'It''s' = s 'a ''quoted'' word' } 'val' 'NoRemove' }",
         kRegister,
         {CreateKey(L"Two Words"), SetString(L"Two Words", L"It's", L"a 'quoted' word"),
          CreateKey(L"val"), CreateKey(L"NoRemove")}},
        {__LINE__, L"HKCR { A { val '' = s 'default' } }", kRegister,
         {CreateKey(L"A"), SetString(L"A", L"", L"default")}},
        {__LINE__, L"HKCR { A = s '' }", kRegister, {CreateKey(L"A"), SetString(L"A", L"", L"")}},
        // A class id in braces is a name; other braces open blocks.
        {__LINE__, L"HKCR { CLSID { {70e5dee2-31DC-4C89-92C2-F25E517FC379}{x} } }", kRegister,
         {CreateKey(L"CLSID"), CreateKey(L"CLSID\\{70e5dee2-31DC-4C89-92C2-F25E517FC379}"),
          CreateKey(L"CLSID\\{70e5dee2-31DC-4C89-92C2-F25E517FC379}\\x")}},
        {__LINE__, L"HKCR { {70E5DEE2-31DC-4C89-92C2-F25E517FC379}\\Sub }", kRegister,
         {CreateKey(L"{70E5DEE2-31DC-4C89-92C2-F25E517FC379}\\Sub")}},
        // Replacements: taken as they are, in names too, without regard to case.
        {__LINE__, L"HKCR { S = s '%MODULE%' }", kRegister,
         {CreateKey(L"S"), SetString(L"S", L"", L"C:\\Orv's {dir}\\Orv%Log%.dll")}},
        {__LINE__, L"HKCR { S = s '[%module%|%APPID%|100%%]' }", kRegister,
         {CreateKey(L"S"), SetString(L"S", L"", L"[C:\\Orv's {dir}\\Orv%Log%.dll||100%]")}},
        {__LINE__, L"HKCR { Key%APPID%X { %MODULE% } }", kRegister,
         {CreateKey(L"KeyX"), CreateKey(L"KeyX\\C:\\Orv's {dir}\\Orv%Log%.dll")}},
        // A replacement never turns into a keyword.
        {__LINE__, L"HKCR { %FLAG% A }", kRegister, {CreateKey(L"NoRemove"), CreateKey(L"A")}},
        // Roots, short and long, several in one script.
        {__LINE__, L"HKCU { A } HKEY_LOCAL_MACHINE { B } hku { C } HKEY_CLASSES_ROOT { D }",
         kRegister,
         {CreateKey(L"A", HKCU), CreateKey(L"B", HKLM), CreateKey(L"C", HKU), CreateKey(L"D")}},
        {__LINE__, L"NoRemove HKCR { A }", kRegister, {CreateKey(L"A")}},
        {__LINE__, L"'HKCR' { A }", kRegister, {CreateKey(L"A")}},
        // Layout: any blank, no blank at all, line breaks of either kind, a
        // byte-order mark, an embedded NUL ending the script.
        {__LINE__, L"HKCR{A=s'x'{B}}", kRegister,
         {CreateKey(L"A"), SetString(L"A", L"", L"x"), CreateKey(L"A\\B")}},
        {__LINE__, L"\xFEFFHKCR\r\n{\r\n\tA\r\n}\r\n", kRegister, {CreateKey(L"A")}},

        // Removal: a key goes with everything below it.
        {__LINE__, L"HKCR { A = s 'a' { B { val V = s 'v' } } }", kRemove, {DeleteTree(L"A")}},
        {__LINE__, L"HKCR { ForceRemove A { B } C }", kRemove, {DeleteTree(L"A"), DeleteTree(L"C")}},
        // A NoRemove key stays; what the script put in it goes.
        {__LINE__, L"HKCR { NoRemove A = s 'a' { val V = s 'v' B C { D } } }", kRemove,
         {DeleteValue(L"A", L""), DeleteValue(L"A", L"V"), DeleteTree(L"A\\B"),
          DeleteTree(L"A\\C")}},
        // A key that holds a NoRemove key stays too, so the NoRemove key survives.
        {__LINE__, L"HKCR { A { B { NoRemove C { D } } E } F }", kRemove,
         {DeleteTree(L"A\\B\\C\\D"), DeleteTree(L"A\\E"), DeleteTree(L"F")}},
        {__LINE__, L"HKLM { NoRemove Software { ForceRemove Orv { val V = d 1 } } }", kRemove,
         {DeleteTree(L"Software\\Orv", HKLM)}},
        {__LINE__, L"", kRemove, {}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Ops operations;
        OrvScriptFault fault;
        EXPECT_EQ(S_OK, Parse(c.script, c.mode, &operations, &fault)) << fault.reason;
        EXPECT_EQ(c.expected, operations);
        EXPECT_EQ(0u, fault.line);
    }
}

// The expected place is where the offending piece begins, not where the parser noticed it. An
// unclosed quoted text is reported at its opening quote, and an unclosed block at the innermost
// '{' still open.
struct MalformedCase {
    int line;
    const wchar_t* script;
    UINT faultLine;
    // Counts characters from 1 within the line. In HKCR { A = s '%UNKNOWN%' } the quote is at 14
    // and the percent sign at 15, and the unknown replacement is reported at 15. Where the text
    // ends too early the column is one past the last character, as 5 for a bare HKCR.
    UINT faultColumn;
    const char* reason;
};

TEST(RegistrationScript, RefusesMalformedScriptsWithTheirPlace) {
    // Several rows sit just past a limit that the accepted scripts reach: 4294967296 is one more
    // than the largest 32-bit number, and the class id with 11 digits in its last group is one
    // short of being a name.
    const MalformedCase cases[] = {
        {__LINE__, L"HKCR {", 1, 6, "missing '}'"},
        {__LINE__, L"HKCR {\n  A {\n    B\n", 2, 5, "missing '}'"},
        {__LINE__, L"HKCR { A } }", 1, 12, "expected a root key"},
        {__LINE__, L"= s 'x'", 1, 1, "expected a root key"},
        {__LINE__, L"Software { A }", 1, 1, "unknown root key"},
        {__LINE__, L"HKCR = s 'x'", 1, 6, "a root key has no value"},
        {__LINE__, L"HKCR A", 1, 6, "expected '{'"},
        {__LINE__, L"HKCR", 1, 5, "expected '{'"},
        {__LINE__, L"ForceRemove HKCR { }", 1, 1, "a root key cannot be removed"},
        {__LINE__, L"HKCR { val X = s 'y' }", 1, 8, "a value needs a key"},
        {__LINE__, L"HKCR { = s 'x' }", 1, 8, "expected a key name"},
        // One digit short of a class id: the '{' opens a block where a name belongs.
        {__LINE__, L"HKCR { {70E5DEE2-31DC-4C89-92C2-F25E517FC37} }", 1, 8, "expected a key name"},
        {__LINE__, L"HKCR { NoRemove }", 1, 17, "expected a key name"},
        {__LINE__, L"HKCR { '' }", 1, 8, "empty key name"},
        {__LINE__, L"HKCR { %APPID% }", 1, 8, "empty key name"},
        {__LINE__, L"HKCR { A { '\\B' } }", 1, 12, "empty component in a key name"},
        {__LINE__, L"HKCR { A\\ }", 1, 8, "empty component in a key name"},
        {__LINE__, L"HKCR { A\\\\B }", 1, 8, "empty component in a key name"},
        {__LINE__, L"HKCR { NoRemove NoRemove A }", 1, 17, "repeated flag"},
        {__LINE__, L"HKCR { NoRemove ForceRemove A }", 1, 17,
         "NoRemove and ForceRemove contradict each other"},
        {__LINE__, L"HKCR { A = s 'open }", 1, 14, "unterminated quoted text"},
        {__LINE__, L"HKCR { A = s 'line\nbreak' }", 1, 14, "unterminated quoted text"},
        {__LINE__, L"HKCR { A = }", 1, 12, "expected a value type"},
        {__LINE__, L"HKCR { A = 'x' }", 1, 12, "expected a value type"},
        {__LINE__, L"HKCR { A = b '00' }", 1, 12, "unknown value type"},
        {__LINE__, L"HKCR { A = s bare }", 1, 14, "expected quoted text"},
        {__LINE__, L"HKCR { A { val = s 'x' } }", 1, 16, "expected a value name"},
        {__LINE__, L"HKCR { A { val X s 'x' } }", 1, 18, "expected '='"},
        {__LINE__, L"HKCR { A { val X = d 4294967296 } }", 1, 22, "expected a 32-bit number"},
        {__LINE__, L"HKCR { A { val X = d 12ab } }", 1, 22, "expected a 32-bit number"},
        {__LINE__, L"HKCR { A { val X = d 0x } }", 1, 22, "expected a 32-bit number"},
        {__LINE__, L"HKCR { A { val X = d -1 } }", 1, 22, "expected a 32-bit number"},
        {__LINE__, L"HKCR { A { val X = d '' } }", 1, 22, "expected a 32-bit number"},
        {__LINE__, L"HKCR { A = s '%UNKNOWN%' }", 1, 15, "unknown replacement"},
        {__LINE__, L"HKCR { A = s '%MODULE' }", 1, 15, "unterminated replacement"},
        {__LINE__, L"HKCR { A%MODULE }", 1, 9, "unterminated replacement"},
        {__LINE__, L"HKCR {\r\n  A = s 'ok'\r\n  B = s 'a\r\n}", 3, 9, "unterminated quoted text"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        // What the list held before stays, and nothing is added.
        Ops operations = {CreateKey(L"Sentinel")};
        OrvScriptFault fault;
        EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, Parse(c.script, kRegister, &operations, &fault));
        // The parser must not hand out the operations it collected before the fault. A caller that
        // applied them would leave a half-written registration.
        EXPECT_EQ(Ops{CreateKey(L"Sentinel")}, operations);
        EXPECT_EQ(c.faultLine, fault.line);
        EXPECT_EQ(c.faultColumn, fault.column);
        EXPECT_STREQ(c.reason, fault.reason);
        // Removal mode reads the same script and refuses it the same way.
        Ops removal;
        // A null fault is allowed and changes nothing about the result.
        EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, Parse(c.script, kRemove, &removal, nullptr));
        EXPECT_TRUE(removal.empty());
    }
}

TEST(RegistrationScript, RefusesNestingDeeperThanAHostileScriptCouldUse) {
    // "HKCR { K { K ... K } ... }": the root's block and depth - 1 key blocks,
    // depth keys one inside the other.
    auto nested = [](int depth) {
        std::wstring script = L"HKCR";
        // Each level adds exactly four characters, which the column computed below depends on.
        for (int i = 0; i < depth; ++i) script += L" { K";
        for (int i = 0; i < depth; ++i) script += L" }";
        return script;
    };
    Ops operations;
    // 32 levels are the most the parser accepts; the next one is refused below.
    ASSERT_EQ(S_OK, Parse(nested(32), kRegister, &operations));
    // Ends the test on failure, because back() on an empty list would be undefined.
    ASSERT_EQ(32u, operations.size());
    // 32 names of one letter and the 31 separators between them, 63 characters in all.
    EXPECT_EQ(32u * 2 - 1, operations.back().key.size());  // K\K\...\K

    OrvScriptFault fault;
    operations.clear();
    EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, Parse(nested(33), kRegister, &operations, &fault));
    // The 32 keys that were still within the limit are not handed out either.
    EXPECT_TRUE(operations.empty());
    EXPECT_STREQ("keys nested too deeply", fault.reason);
    EXPECT_EQ(1u, fault.line);
    // Four characters for HKCR, four for each of the 32 complete levels, then a blank and the
    // brace: 4 + 128 + 2 = 134.
    EXPECT_EQ(4u + 32 * 4 + 2, fault.column);  // the 33rd '{'

    // Refused at the same depth however deep the script goes.
    EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT, Parse(nested(100000), kRegister, &operations, &fault));
    EXPECT_STREQ("keys nested too deeply", fault.reason);
    // The same column 134 as before shows that the parser gives up at the first brace too many and
    // does not follow the other levels first.
    EXPECT_EQ(4u + 32 * 4 + 2, fault.column);
}

TEST(RegistrationScript, AppendsToWhatTheListHolds) {
    // Callers can gather the operations of several sources in one list, so a successful parse must
    // keep the earlier entries and put its own after them.
    Ops operations = {CreateKey(L"Before")};
    ASSERT_EQ(S_OK, Parse(L"HKCR { After }", kRegister, &operations));
    EXPECT_EQ((Ops{CreateKey(L"Before"), CreateKey(L"After")}), operations);
}

TEST(RegistrationScript, ChecksItsPointers) {
    // The replacements may be null here because their count is 0; it is the missing operation list
    // that is refused.
    EXPECT_EQ(E_POINTER, OrvParseRegistrationScript(L"HKCR { A }", nullptr, 0, kRegister, nullptr));
    Ops operations;
    // A count of 1 with no array behind it is refused up front, even though this script uses no
    // replacement.
    EXPECT_EQ(E_POINTER, OrvParseRegistrationScript(L"HKCR { A }", nullptr, 1, kRegister,
                                                    &operations));
    // Without replacements, a script that uses none parses; one that does fails.
    EXPECT_EQ(S_OK, OrvParseRegistrationScript(L"HKCR { A }", nullptr, 0, kRegister, &operations));
    // Also shows that the refused call before it added nothing to the same list.
    EXPECT_EQ((Ops{CreateKey(L"A")}), operations);
    OrvScriptFault fault;
    EXPECT_EQ(ORV_E_REGISTRATION_SCRIPT,
              OrvParseRegistrationScript(L"HKCR { A = s '%MODULE%' }", nullptr, 0, kRegister,
                                         &operations, &fault));
    EXPECT_STREQ("unknown replacement", fault.reason);
}

TEST(RegistrationScript, ANullReplacementValueIsEmpty) {
    // The angle brackets in the script make the empty result visible: <%EMPTY%> has to become <>,
    // neither a fault nor the placeholder left standing.
    const OrvScriptReplacement replacements[] = {{L"EMPTY", nullptr}};
    Ops operations;
    ASSERT_EQ(S_OK, OrvParseRegistrationScript(L"HKCR { A = s '<%EMPTY%>' }", replacements, 1,
                                               kRegister, &operations));
    EXPECT_EQ((Ops{CreateKey(L"A"), SetString(L"A", L"", L"<>")}), operations);
}

TEST(RegistrationScript, AnEmbeddedNulEndsTheScript) {
    // The length has to be given, since the constructor would otherwise stop at the NUL itself and
    // the parser would never see it. The ten characters before it, the NUL and the eight after it
    // make 19. The tail lacks its closing brace, so the parse would fail if it were read.
    const std::wstring script(L"HKCR { A }\0HKCR { B", 19);
    ASSERT_EQ(19u, script.size());
    Ops operations;
    ASSERT_EQ(S_OK, Parse(script, kRegister, &operations));
    EXPECT_EQ((Ops{CreateKey(L"A")}), operations);
}

}  // namespace
