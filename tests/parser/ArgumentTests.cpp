// The arguments of a record: their kinds from "-paramType", their values
// from the "-params" list, and what a short or broken list gives.
#include "ParserTestSupport.h"

#include <limits>

using namespace parsertest;
using orvtest::Narrow;

namespace {

struct ArgumentCase {
    const wchar_t* text;
    bool block;  // whether an argument array is expected at all
    std::vector<Arg> arguments;
};

class Arguments : public ParserTest {
protected:
    void Check(const std::vector<ArgumentCase>& cases) const {
        for (const ArgumentCase& c : cases) {
            SCOPED_TRACE(Narrow(c.text));
            const Parsed p = Parse(c.text);
            EXPECT_EQ(S_OK, p.hr);
            if (c.block) {
                EXPECT_TRUE(HasArguments(p, c.arguments));
            } else {
                EXPECT_TRUE(HasNoArgumentBlock(p));
            }
        }
    }
};

TEST_F(Arguments, Kinds) {
    Check({
        {L"-paramType F L S -params \"2.5\" \"3\" \"two words\"", true,
         {F(2.5f), L(3), S(L"two words")}},
        // Five at most.
        {L"-paramType S S S S S S -params \"1\" \"2\" \"3\" \"4\" \"5\" \"6\"", true,
         {S(L"1"), S(L"2"), S(L"3"), S(L"4"), S(L"5")}},
        {L"-paramType L L L L L -params \"1\" \"2\" \"3\" \"4\" \"5\"", true,
         {L(1), L(2), L(3), L(4), L(5)}},
        // The first character that is no capital F, L or S ends the kinds;
        // a lower-case letter first leaves an empty array.
        {L"-paramType f L -params \"1\" \"2\"", true, {}},
        {L"-paramType s -params \"1\"", true, {}},
        {L"-paramType L f -params \"1\" \"2\"", true, {L(1)}},
        {L"-paramType L X S -params \"1\" \"2\" \"3\"", true, {L(1)}},
        // The key found with no value: no kinds, an empty array.
        {L"-paramType -params \"1\"", true, {}},
        {L"-paramType", true, {}},
        // The separating character is not examined.
        {L"-paramType SLS -params \"a\" \"b\"", true, {S(L"a"), S(L"b")}},
        {L"-paramType S,F -params \"a\" \"1.5\"", true, {S(L"a"), F(1.5f)}},
        // A type value that ends right after its last letter (here at the
        // end of the text; the list before it runs to the end as well).
        {L"-params \"a\" \"b\" -paramType S", true, {S(L"a")}},
        {L"-params \"a\" \"7\" -paramType S L", true, {S(L"a"), L(7)}},
        // Without "-paramType" the list is not looked at.
        {L"-params \"1\" \"2\"", false, {}},
        {L"-SQN 5", false, {}},
    });
}

TEST_F(Arguments, ValueTexts) {
    Check({
        // Blanks, dashes and key names inside quotation marks are kept.
        {L"-paramType S S -params \"a - b -Type\" \"  c  \"", true,
         {S(L"a - b -Type"), S(L"  c  ")}},
        {L"-paramType S -params \"\"", true, {S(L"")}},
        // Any one character separates two values.
        {L"-paramType S S -params \"a\",\"b\"", true, {S(L"a"), S(L"b")}},
        // Exactly one is passed over; what follows stands in for the next
        // opening quotation mark.
        {L"-paramType S S -params \"x\" tail \"y\"", true, {S(L"x"), S(L"ail ")}},
        // Everything after the list's first quotation mark belongs to it.
        {L"-paramType S S S -params x \"a\" \"b\" -SQN 5", true,
         {S(L"a"), S(L"b"), S(L"SQN 5")}},
        {L"-paramType L L L L L -params \"3000000000\" \"-5\" \"  +12\" \"-2147483649\" "
         L"\"4294967301\"",
         true, {L(-1294967296), L(-5), L(12), L(2147483647), L(5)}},
        {L"-paramType F F F F F -params \"-3.25e2\" \"1e39\" \".5\" \" 7\" \"0x1p3\"", true,
         {F(-325.0f), F(std::numeric_limits<float>::infinity()), F(0.5f), F(7.0f), F(0.0f)}},
        // Texts that do not begin with a number give 0.
        {L"-paramType F L F L -params \"abc\" \"x1\" \"1e\" \"- 5\"", true,
         {F(0.0f), L(0), F(0.0f), L(0)}},
        {L"-paramType F F -params \"inf\" \"nan\"", true, {F(0.0f), F(0.0f)}},
        {L"-paramType F -params \"-0\"", true, {FBits(0x80000000u)}},
    });
}

TEST_F(Arguments, ShortOrMissingList) {
    Check({
        // No list: every value is empty.
        {L"-paramType F L S", true, {F(0.0f), L(0), S(L"")}},
        {L"-paramType F L S -params", true, {F(0.0f), L(0), S(L"")}},
        {L"-paramType F L S -params no quotation mark", true, {F(0.0f), L(0), S(L"")}},
        // Fewer values than kinds: the missing ones are empty.
        {L"-paramType L L L -params \"1\" \"2\"", true, {L(1), L(2), L(0)}},
        {L"-paramType S S S -params \"1\"", true, {S(L"1"), S(L""), S(L"")}},
        // The list ends inside a value: that value runs to the end.
        {L"-paramType S S -params \"abc", true, {S(L"abc"), S(L"")}},
        {L"-paramType S S -params \"abc\"", true, {S(L"abc"), S(L"")}},
        {L"-paramType S S -params \"abc\" ", true, {S(L"abc"), S(L"")}},
        {L"-paramType S S -params \"abc\" \"", true, {S(L"abc"), S(L"")}},
        {L"-paramType L F -params \"12", true, {L(12), F(0.0f)}},
    });
}

}  // namespace
