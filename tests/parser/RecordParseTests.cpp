// One record text into one record: the fields other than the arguments,
// their defaults, key matching, the event type words, the numbers and the
// time stamp.
#include "ParserTestSupport.h"

#include <thread>

using namespace parsertest;
using orvtest::Narrow;

namespace {

// 100 ns units from 1601 to the Unix epoch.
constexpr unsigned long long kEpoch = 116444736000000000ull;

TEST_F(ParserTest, WorkedExample) {
    const Parsed first = Parse(
        L"-Type \"Warning\" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
        L"-paramType F L S -params \"2.5\" \"3\" \"two words\"");
    EXPECT_EQ(S_OK, first.hr);
    EXPECT_TRUE(HasFields(first, {ElogWarning, 1, 10002, 1031, 126444736000000000ull}));
    EXPECT_TRUE(HasArguments(first, {F(2.5f), L(3), S(L"two words")}));

    const Parsed second = Parse(
        L"-Type \"State Change\" -SQN 1032 -Domain 0 -Number 10015 -TimeStamp 1000000060");
    EXPECT_EQ(S_OK, second.hr);
    EXPECT_TRUE(HasFields(second, {ElogStateChange, 0, 10015, 1032, 126444736600000000ull}));
    EXPECT_TRUE(HasNoArgumentBlock(second));
}

TEST_F(ParserTest, RecordWithoutKeysHoldsTheDefaults) {
    const wchar_t* const texts[] = {
        L"",
        L"no keys here",
        L"Type \"Error\" SQN 5 Domain 6 Number 7 TimeStamp 8",  // keys without their dash
        L"-Typ \"Error\" -SQ 5 -Domai 6",
        L"\"\"\"\"-",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Narrow(text));
        const Parsed p = Parse(text);
        EXPECT_EQ(S_OK, p.hr);
        EXPECT_TRUE(HasFields(p, kDefaults));
        EXPECT_TRUE(HasNoArgumentBlock(p));
        EXPECT_EQ(0u, p.timeLow);
        EXPECT_EQ(0u, p.timeHigh);
    }
    // A null text reads as an empty one.
    const Parsed p = Parse(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(S_OK, p.hr);
    EXPECT_TRUE(HasFields(p, kDefaults));
    EXPECT_TRUE(HasNoArgumentBlock(p));
}

TEST_F(ParserTest, NullRecordIsRefused) {
    EXPECT_EQ(E_POINTER, parser()->ParseElogMsg(nullptr, L"-SQN 5"));
}

TEST_F(ParserTest, KeysMatchWhateverTheirLetterCase) {
    const Parsed p = Parse(
        L"-TYPE \"Error\" -sqn 5 -DoMaIn 6 -NUMBER 7 -timestamp 0 -PARAMTYPE L S -PaRaMs \"9\" "
        L"\"x\"");
    EXPECT_TRUE(HasFields(p, {ElogError, 6, 7, 5, kEpoch}));
    EXPECT_TRUE(HasArguments(p, {L(9), S(L"x")}));
}

TEST_F(ParserTest, KeysStandInAnyOrderAndTheFirstOccurrenceCounts) {
    const Parsed p = Parse(
        L"-Number 7 -TimeStamp 1 -Domain 6 -SQN 5 -Type \"Error\" -SQN 9 -Type \"Warning\"");
    EXPECT_TRUE(HasFields(p, {ElogError, 6, 7, 5, kEpoch + 10000000ull}));
}

TEST_F(ParserTest, KeyMatchesTheStartOfALongerWord) {
    // "-Numbers" is passed over as the key's word; "-Types" has its value in
    // the first quotation marks behind it.
    const Parsed p = Parse(L"-Numbers 12 -Types \"Error\"");
    EXPECT_TRUE(HasFields(p, {ElogError, 0xFFFFFFFFu, 12, 1, 0}));
}

TEST_F(ParserTest, TypeWords) {
    struct Case {
        const wchar_t* text;
        OrvElogType type;
    };
    const Case cases[] = {
        {L"-Type \"Error\"", ElogError},
        {L"-Type \"Warning\"", ElogWarning},
        {L"-Type \"State Change\"", ElogStateChange},
        {L"-type \"Warning\"", ElogWarning},
        // The words themselves are compared exactly.
        {L"-Type \"error\"", ElogNoType},
        {L"-Type \"WARNING\"", ElogNoType},
        {L"-Type \"State change\"", ElogNoType},
        {L"-Type \"State  Change\"", ElogNoType},
        {L"-Type \"StateChange\"", ElogNoType},
        {L"-Type \"Errors\"", ElogNoType},
        // White space after the opening quotation mark is dropped, before
        // the closing one it is part of the value.
        {L"-Type \" Error\"", ElogError},
        {L"-Type \"   \t\x3000Warning\"", ElogWarning},
        {L"-Type \"Error \"", ElogNoType},
        {L"-Type \" Error \"", ElogNoType},
        // Empty, blank and missing values.
        {L"-Type \"\"", ElogNoType},
        {L"-Type \"   \"", ElogNoType},
        {L"-Type Error", ElogNoType},
        {L"-Type", ElogNoType},
        // A missing closing quotation mark: the value runs to the end.
        {L"-Type \"Error", ElogError},
        {L"-Type \"Error -SQN 4", ElogNoType},
        // Anything up to the first quotation mark is passed over.
        {L"-Type is \"Warning\"", ElogWarning},
        {L"-Type-SQN 3 \"State Change\"", ElogStateChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const Parsed p = Parse(c.text);
        EXPECT_EQ(S_OK, p.hr);
        EXPECT_EQ(c.type, p.value.type);
    }
}

TEST_F(ParserTest, PlainNumbers) {
    struct Case {
        const wchar_t* text;
        ULONG sequenceNumber, id, number;
    };
    const Case cases[] = {
        {L"-SQN 0 -Domain 0 -Number 0", 0, 0, 0},
        {L"-SQN 4294967295 -Domain 2147483647 -Number 2147483647", 4294967295u, 2147483647u,
         2147483647u},
        // Out of range: the unsigned conversion gives 4294967295, the
        // signed ones 2147483647, stored unchanged.
        {L"-SQN 4294967296 -Domain 2147483648 -Number 3000000000", 4294967295u, 2147483647u,
         2147483647u},
        {L"-SQN 99999999999999999999 -Domain 4294967295 -Number 99999999999999999999",
         4294967295u, 2147483647u, 2147483647u},
        {L"-SQN +7 -Domain +8 -Number +9", 7, 8, 9},
        {L"-SQN 0000000000000000000012 -Domain 007", 12, 7, 0},
        // Digits up to the first other character; no digits give 0.
        {L"-SQN 12abc -Domain 3 4 -Number 5.9", 12, 3, 5},
        {L"-SQN abc -Domain x1 -Number +", 0, 0, 0},
        // The next key's dash ends a value, so a minus sign never reaches
        // the conversion: the value is empty.
        {L"-SQN -5 -Domain -6 -Number -7", 0, 0, 0},
        {L"-SQN -Domain 6 -Number", 0, 6, 0},
        // So does a quotation mark.
        {L"-SQN \"5\" -Domain 6", 0, 6, 0},
        // The key's word is passed over to the next white space.
        {L"-SQN1031 -Domain2 5 -Number", 0, 5, 0},
        // White space after the word, of any kind, is passed over.
        {L"-SQN \t \x3000\x2028 42", 42, 0xFFFFFFFFu, 0},
        // Decimal digits of other scripts count, as the platform's
        // conversion reads them.
        {L"-SQN \x0661\x0662 -Domain \xFF13 -Number 1\x0966", 12, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const Parsed p = Parse(c.text);
        EXPECT_EQ(c.sequenceNumber, p.value.sequenceNumber);
        EXPECT_EQ(c.id, p.value.id);
        EXPECT_EQ(c.number, p.value.number);
    }
}

TEST_F(ParserTest, TimeStamps) {
    struct Case {
        const wchar_t* text;
        DWORD high, low;
    };
    const Case cases[] = {
        {L"-TimeStamp 0", 0x019DB1DEu, 0xD53E8000u},
        // 159394408950000000
        {L"-TimeStamp 4294967295", 0x0236485Eu, 0xD4A5E980u},
        {L"-TimeStamp 4294967296", 0x0236485Eu, 0xD4A5E980u},
        // 126444736000000000
        {L"-TimeStamp 1000000000", 0x01C138D1u, 0x44FF8000u},
        {L"-TimeStamp", 0x019DB1DEu, 0xD53E8000u},
        {L"-TimeStamp x", 0x019DB1DEu, 0xD53E8000u},
        {L"-SQN 5", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const Parsed p = Parse(c.text);
        EXPECT_EQ(c.high, p.timeHigh);
        EXPECT_EQ(c.low, p.timeLow);
    }
}

TEST_F(ParserTest, ParsingLeavesTheErrorTextAlone) {
    OrvComPtr<IOrvHelperBase> base;
    ASSERT_EQ(S_OK, accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()));
    orvtest::BstrVariant earlier(L"an earlier failure");
    ASSERT_EQ(S_OK, base->SetLastErrorInfo(earlier.get()));

    Parse(L"-Type \"nonsense\" -SQN x -paramType q -params");
    OLECHAR value[8];
    EXPECT_EQ(E_FAIL, parser()->FindQuotedValue(L"", L"-Type", value, 8));
    EXPECT_EQ(E_FAIL, parser()->FindQuotedList(L"", L"-params", value, 8));
    EXPECT_EQ(E_FAIL, parser()->FindPlainValue(L"", L"-SQN", value, 8));
    EXPECT_EQ(std::wstring(L"an earlier failure"), orvtest::ErrorTextOf(accessor.get()));
}

TEST_F(ParserTest, CallsOnOneObjectRunSideBySide) {
    // Each thread parses its own record text; a buffer shared between calls
    // would mix their values.
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    int wrong[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &wrong] {
            orvtest::ComThread com;
            const std::wstring n = std::to_wstring(1000 + t);
            const std::wstring text = L"-Type \"Error\" -SQN " + n + L" -Number " + n +
                                      L" -paramType S L -params \"" + n + L"\" \"" + n + L"\"";
            for (int r = 0; r < kRounds; ++r) {
                const Parsed p = Parse(text);
                const ULONG want = 1000u + static_cast<ULONG>(t);
                if (p.value.sequenceNumber != want || p.value.number != want ||
                    !HasArguments(p, {S(n.c_str()), L(static_cast<LONG>(want))})) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, wrong[t]) << "thread " << t;
}

}  // namespace
