// The three key finders on their own: where a key is found, which value
// each form takes, and that no finder writes outside the buffer it is given.
#include "ParserTestSupport.h"

#include <algorithm>

using namespace parsertest;
using orvtest::Narrow;

namespace {

// Selects the finder a case runs. Both switches below treat Plain as their default, so a further
// enumerator without a case of its own would silently run FindPlainValue; the loops that list the
// three forms need it added by hand too.
enum class Form { Quoted, List, Plain };

const char* NameOf(Form f) {
    switch (f) {
        case Form::Quoted: return "FindQuotedValue";
        case Form::List: return "FindQuotedList";
        default: return "FindPlainValue";
    }
}

class Finders : public ParserTest {
protected:
    HRESULT Find(Form form, const wchar_t* text, const wchar_t* key, OLECHAR* value,
                 std::size_t capacity) const {
        switch (form) {
            case Form::Quoted: return parser()->FindQuotedValue(text, key, value, capacity);
            case Form::List: return parser()->FindQuotedList(text, key, value, capacity);
            default: return parser()->FindPlainValue(text, key, value, capacity);
        }
    }
};

// Fills a buffer before each call. No text or key in these tests contains it, so a cell that still
// holds it was not written by the finder.
constexpr OLECHAR kUnwritten = L'#';
constexpr std::size_t kBuffer = 64;

// One call with room to spare. On E_FAIL the expected value is the empty string, because a failing
// finder still terminates the buffer.
struct FindCase {
    Form form;
    const wchar_t* text;
    const wchar_t* key;
    HRESULT hr;
    const wchar_t* value;
};

// The forms differ in where a value starts and ends. Quoted takes the next quotation mark anywhere
// after the key, even past another key, then drops leading blanks but keeps trailing ones. List
// keeps its quotation marks and stops at a tab. Plain first passes over the rest of the word the
// key was found in, so "-SQNX5 6" gives "6", and then runs up to a dash or quotation mark, which
// leaves the blank in "1031 ".
TEST_F(Finders, Values) {
    const FindCase cases[] = {
        {Form::Quoted, L"-Type \"Error\"", L"-Type", S_OK, L"Error"},
        {Form::Quoted, L"x -TYPE  \"  a b \"  rest", L"-type", S_OK, L"a b "},
        {Form::Quoted, L"-Type \"a\tb\"", L"-Type", S_OK, L"a\tb"},
        {Form::Quoted, L"-Type \"abc", L"-Type", S_OK, L"abc"},
        {Form::Quoted, L"-Type x -SQN \"b\"", L"-Type", S_OK, L"b"},
        {Form::Quoted, L"-Type \"\"", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"-Type \" \t\x3000 \"", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"-Type \"", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"-Type Error", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"\"Error\" -Type", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"-Typ \"Error\"", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"", L"-Type", E_FAIL, L""},
        {Form::Quoted, L"-Type \"Error\"", L"", E_FAIL, L""},

        {Form::List, L"-params \"a\" \"b\" tail", L"-params", S_OK, L"\"a\" \"b\" tail"},
        {Form::List, L"-PARAMS x \"a\"", L"-params", S_OK, L"\"a\""},
        {Form::List, L"-params \"a\"\t\"b\"", L"-params", S_OK, L"\"a\""},
        {Form::List, L"-params \"", L"-params", S_OK, L"\""},
        {Form::List, L"-params \"\t", L"-params", S_OK, L"\""},
        {Form::List, L"-params none", L"-params", E_FAIL, L""},
        {Form::List, L"-param \"a\"", L"-params", E_FAIL, L""},
        {Form::List, L"", L"-params", E_FAIL, L""},

        {Form::Plain, L"-SQN 1031 -Domain 1", L"-SQN", S_OK, L"1031 "},
        {Form::Plain, L"-SQN  a b c", L"-SQN", S_OK, L"a b c"},
        {Form::Plain, L"-SQN 5\t6", L"-SQN", S_OK, L"5\t6"},
        {Form::Plain, L"-SQN\t\x3000 5", L"-SQN", S_OK, L"5"},
        {Form::Plain, L"-SQN 5\"6", L"-SQN", S_OK, L"5"},
        {Form::Plain, L"-SQNX 5", L"-SQN", S_OK, L"5"},
        {Form::Plain, L"-SQNX5 6", L"-SQN", S_OK, L"6"},
        {Form::Plain, L"a-sqn 7", L"-SQN", S_OK, L"7"},
        // Found with nothing behind the word: an empty value, and S_OK.
        {Form::Plain, L"-SQN", L"-SQN", S_OK, L""},
        {Form::Plain, L"-SQN   ", L"-SQN", S_OK, L""},
        {Form::Plain, L"-SQN \"5\"", L"-SQN", S_OK, L""},
        {Form::Plain, L"-SQN -5", L"-SQN", S_OK, L""},
        {Form::Plain, L"-SQ 5", L"-SQN", E_FAIL, L""},
        {Form::Plain, L"", L"-SQN", E_FAIL, L""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << NameOf(c.form) << " \"" << Narrow(c.key)
                                          << "\" in \"" << Narrow(c.text) << "\"");
        OLECHAR value[kBuffer];
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(c.hr, Find(c.form, c.text, c.key, value, kBuffer));
        EXPECT_EQ(std::wstring(c.value), std::wstring(value));
    }
}

// A null text or key ends like a key that is not there: E_FAIL, with the terminator written over
// the first fill character.
TEST_F(Finders, NullTextOrKeyFindsNothing) {
    for (Form form : {Form::Quoted, Form::List, Form::Plain}) {
        SCOPED_TRACE(NameOf(form));
        OLECHAR value[kBuffer];
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(E_FAIL, Find(form, nullptr, L"-SQN", value, kBuffer));
        EXPECT_EQ(0, value[0]);
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(E_FAIL, Find(form, L"-SQN \"5\"", nullptr, value, kBuffer));
        EXPECT_EQ(0, value[0]);
    }
}

TEST_F(Finders, FailureWritesOnlyTheTerminator) {
    for (Form form : {Form::Quoted, Form::List, Form::Plain}) {
        SCOPED_TRACE(NameOf(form));
        OLECHAR value[kBuffer];
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(E_FAIL, Find(form, L"nothing to find", L"-params", value, kBuffer));
        EXPECT_EQ(0, value[0]);
        // The first cell holds the terminator; the rest must be untouched, so a finder may not use
        // the caller's buffer as scratch space before it knows that the key is there.
        for (std::size_t i = 1; i < kBuffer; ++i) ASSERT_EQ(kUnwritten, value[i]) << i;
    }
}

// Capacity counts the terminator, so 4 leaves three characters: "abc" for Quoted and Plain, but a
// quotation mark and "ab" for List. A value cut short this way still returns S_OK.
TEST_F(Finders, NeverWritePastTheirCapacity) {
    struct CapacityCase {
        Form form;
        const wchar_t* text;
        std::size_t capacity;
        HRESULT hr;
        const wchar_t* value;
    };
    const CapacityCase cases[] = {
        {Form::Quoted, L"-k \"abcdefgh\"", 4, S_OK, L"abc"},
        {Form::List, L"-k \"abcdefgh\"", 4, S_OK, L"\"ab"},
        {Form::Plain, L"-k abcdefgh", 4, S_OK, L"abc"},
        {Form::Quoted, L"-k \"abcdefgh\"", 2, S_OK, L"a"},
        // Room for the terminator only: a quoted value cannot hold its one
        // character, so it is empty and fails.
        {Form::Quoted, L"-k \"abcdefgh\"", 1, E_FAIL, L""},
        {Form::List, L"-k \"abcdefgh\"", 1, S_OK, L""},
        {Form::Plain, L"-k abcdefgh", 1, S_OK, L""},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << NameOf(c.form) << " capacity " << c.capacity);
        OLECHAR value[kBuffer];
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(c.hr, Find(c.form, c.text, L"-k", value, c.capacity));
        EXPECT_EQ(std::wstring(c.value), std::wstring(value));
        // The real buffer has 64 cells while the finder is told of at most 4, so a write past the
        // stated capacity lands in memory the test owns and shows up as a changed fill character.
        for (std::size_t i = c.capacity; i < kBuffer; ++i) ASSERT_EQ(kUnwritten, value[i]) << i;
    }
}

// With capacity 0 there is no cell even for the terminator, so this failure, unlike the others,
// must leave the first cell alone too.
TEST_F(Finders, NoRoomOrNoBufferWritesNothing) {
    for (Form form : {Form::Quoted, Form::List, Form::Plain}) {
        SCOPED_TRACE(NameOf(form));
        OLECHAR value[kBuffer];
        std::fill(value, value + kBuffer, kUnwritten);
        EXPECT_EQ(E_FAIL, Find(form, L"-k \"v\" v", L"-k", value, 0));
        for (std::size_t i = 0; i < kBuffer; ++i) ASSERT_EQ(kUnwritten, value[i]) << i;
        // The stated capacity does not matter when the buffer is null: the call has to fail before
        // it stores a terminator.
        EXPECT_EQ(E_FAIL, Find(form, L"-k \"v\" v", L"-k", nullptr, kBuffer));
    }
}

}  // namespace
