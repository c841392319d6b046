// The sizes of the parser's buffers, each at its limit and one beyond: a
// value one character too long is cut to the limit, a key too far from its
// value is not found. ASan shows that nothing is written past a buffer.
#include "ParserTestSupport.h"

using namespace parsertest;

namespace {

class Limits : public ParserTest {};

// A plain value of length characters: zeros, then a last digit that is
// cut off once the value is longer than its 255-character buffer.
std::wstring NumberOfLength(std::size_t length) { return Repeat(L'0', length - 1) + L"7"; }

TEST_F(Limits, PlainValueOf255IsWholeAnd256IsCut) {
    for (std::size_t length : {255u, 256u}) {
        const ULONG expected = length == 255 ? 7u : 0u;
        SCOPED_TRACE(::testing::Message() << "value of " << length);
        const std::wstring n = NumberOfLength(length);
        const Parsed p =
            Parse(L"-SQN " + n + L" -Domain " + n + L" -Number " + n + L" -TimeStamp " + n);
        EXPECT_EQ(expected, p.value.sequenceNumber);
        EXPECT_EQ(expected, p.value.id);
        EXPECT_EQ(expected, p.value.number);
        EXPECT_EQ((expected + 11644473600ull) * 10000000ull, p.value.time);
    }
}

TEST_F(Limits, QuotedValueOf255IsWholeAnd256IsCut) {
    // The same buffer size as the parser's -Type value.
    for (std::size_t length : {255u, 256u}) {
        SCOPED_TRACE(::testing::Message() << "value of " << length);
        const std::wstring text = L"-Type \"" + Repeat(L'a', length - 1) + L"b\"";
        OLECHAR value[257];
        value[256] = L'#';
        EXPECT_EQ(S_OK, parser()->FindQuotedValue(text.c_str(), L"-Type", value, 256));
        const std::wstring expected =
            length == 255 ? Repeat(L'a', 254) + L"b" : Repeat(L'a', 255);
        EXPECT_EQ(expected, std::wstring(value));
        EXPECT_EQ(L'#', value[256]);
    }
}

TEST_F(Limits, ListOf255IsWholeAnd256IsCut) {
    // A list without its closing quotation mark, so that its last character
    // is a value's last character: '"a" "' and then the second value.
    for (std::size_t length : {255u, 256u}) {
        SCOPED_TRACE(::testing::Message() << "list of " << length);
        const std::wstring second = Repeat(L'b', length - 6) + L"c";
        const Parsed p = Parse(L"-paramType S S -params \"a\" \"" + second);
        const std::wstring expected = length == 255 ? second : Repeat(L'b', 250);
        EXPECT_TRUE(HasArguments(p, {S(L"a"), S(expected.c_str())}));
    }
}

TEST_F(Limits, ArgumentOf254IsWholeAnd255IsCut) {
    for (std::size_t length : {254u, 255u}) {
        SCOPED_TRACE(::testing::Message() << "argument of " << length);
        const std::wstring argument = Repeat(L'x', length - 1) + L"y";
        const Parsed p = Parse(L"-paramType S -params \"" + argument + L"\"");
        const std::wstring expected = length == 254 ? argument : Repeat(L'x', 254);
        EXPECT_TRUE(HasArguments(p, {S(expected.c_str())}));
    }
    // Numbers as long: the digits beyond the limit are not read.
    const Parsed p = Parse(L"-paramType L F -params \"" + Repeat(L'0', 254) + L"9\" \"" +
                           Repeat(L'0', 253) + L"5\"");
    EXPECT_TRUE(HasArguments(p, {L(0), F(0.0f)}));
}

TEST_F(Limits, ParamTypeOf15IsWholeAnd16IsCut) {
    for (std::size_t length : {15u, 16u}) {
        SCOPED_TRACE(::testing::Message() << "type value of " << length);
        const std::wstring text = L"-paramType " + Repeat(L'L', length - 1) + L"S";
        OLECHAR value[17];
        value[16] = L'#';
        EXPECT_EQ(S_OK, parser()->FindPlainValue(text.c_str(), L"-paramType", value, 16));
        const std::wstring expected =
            length == 15 ? Repeat(L'L', 14) + L"S" : Repeat(L'L', 15);
        EXPECT_EQ(expected, std::wstring(value));
        EXPECT_EQ(L'#', value[16]);
    }
    // In a record the kinds stand in the first nine characters, so a long
    // type value still gives five arguments.
    for (const std::wstring& kinds :
         {std::wstring(L"S S S S S S S S"), std::wstring(L"S S S S S S S S "),
          Repeat(L'S', 300)}) {
        SCOPED_TRACE(::testing::Message() << "type value of " << kinds.size());
        const Parsed p =
            Parse(L"-paramType " + kinds + L"-params \"1\" \"2\" \"3\" \"4\" \"5\" \"6\"");
        EXPECT_TRUE(HasArguments(p, {S(L"1"), S(L"2"), S(L"3"), S(L"4"), S(L"5")}));
    }
}

TEST_F(Limits, KeyWithin255CharactersOfItsValue) {
    // From the key's first character up to its quotation mark (quoted
    // forms), or the key's word (plain form): 255 characters are searched,
    // beyond that the key counts as having no value.
    for (std::size_t stretch : {255u, 256u}) {
        SCOPED_TRACE(::testing::Message() << "stretch of " << stretch);
        const bool within = stretch == 255;

        const Parsed type = Parse(L"-Type" + Repeat(L' ', stretch - 5) + L"\"Error\"");
        EXPECT_EQ(within ? ElogError : ElogNoType, type.value.type);

        const Parsed list =
            Parse(L"-paramType S -params" + Repeat(L' ', stretch - 7) + L"\"v\"");
        EXPECT_TRUE(HasArguments(list, {S(within ? L"v" : L"")}));

        // A word too long to be passed over leaves the default, not 0.
        const Parsed word = Parse(L"-SQN" + Repeat(L'x', stretch - 4) + L" 7");
        EXPECT_EQ(within ? 7u : 1u, word.value.sequenceNumber);
    }
}

TEST_F(Limits, LongestRecordText) {
    // 2999 characters, the most a record text holds, with the values at the
    // far end.
    std::wstring text = Repeat(L'.', 2999);
    const std::wstring tail = L"-SQN 5 -paramType S -params \"z\"";
    text.replace(text.size() - tail.size(), tail.size(), tail);
    ASSERT_EQ(2999u, text.size());
    const Parsed p = Parse(text);
    EXPECT_EQ(5u, p.value.sequenceNumber);
    EXPECT_TRUE(HasArguments(p, {S(L"z")}));
}

}  // namespace
