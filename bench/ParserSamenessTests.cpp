// The fast record parser, reply walk and decimal conversions give, bit for
// bit, what the straightforward ones give: on the simulator's own records
// and replies, on a table of texts that sit on every edge of the rules, and
// on many deterministic mutations of both. Runs on both builds, so that the
// fast paths are held to the same results with 2-byte characters under Wine
// as with 4-byte ones natively (and, in a build with ORV_X86_SSE2=OFF, with
// floating point on the x87 unit).
#include "bench/BenchReplies.h"
#include "tests/reference/OrvParserComparison.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orv::reference::CompareDecimals;
using orv::reference::CompareRecordParse;
using orv::reference::CompareReplyUnpack;
using orv::reference::Printable;

// A small deterministic generator (xorshift64*), so that a failure names a
// case that can be made again.
class Random {
public:
    // The multiplication by an odd constant spreads small seeds over all 64 bits. The + 1 turns
    // seed 0 into state 1: a zero state would stay zero through every shift and xor, and Next()
    // would then return 0 for ever.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        // Each of these steps works on what the one above left, so their order is part of the
        // sequence: swapping two of them changes the cases of every test that draws from here.
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // Only the returned number is multiplied; state_ keeps the unmultiplied value, from which
        // the next call goes on.
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // n must not be 0, since the remainder would divide by zero; callers add 1 to a size or check
    // for an empty text first. The remainder is taken in 64 bits, so the same n gives the same
    // choice on 32-bit and 64-bit builds.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

// The ExpectSame helpers turn the text a Compare function returns into a test result: an empty one
// passes, anything else fails and is printed with the input that brought it out. They use EXPECT,
// which does not leave the test, so a loop has to look at HasFailure() itself to stop at the first
// difference.
class ParserSameness : public ::testing::Test {
protected:
    // The cast is not checked at run time: it holds only as long as NewAccessor hands out an
    // object that is a COrvEventLogProbe. The pointer carries no reference of its own and must not
    // outlive accessor.
    COrvEventLogProbe* parser() const { return static_cast<COrvEventLogProbe*>(accessor.get()); }

    void ExpectSameParse(const std::wstring& text) {
        const std::wstring difference = CompareRecordParse(parser(), text);
        EXPECT_TRUE(difference.empty())
            << Printable(difference) << "\n  record text: " << Printable(text);
    }
    void ExpectSameDecimals(const std::wstring& text) {
        const std::wstring difference = CompareDecimals(text);
        EXPECT_TRUE(difference.empty())
            << Printable(difference) << "\n  value text: " << Printable(text);
    }
    void ExpectSameUnpack(const std::wstring& reply) {
        const std::wstring difference = CompareReplyUnpack(reply);
        EXPECT_TRUE(difference.empty())
            << Printable(difference) << "\n  reply: " << Printable(reply);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the accessor of
    // another. Within one test all records go to the same object, one after the other.
    OrvComPtr<IOrvEventLog> accessor = orvtest::NewAccessor();
};

// Characters that each rule of the parser turns on: key letters in both
// cases, quotation marks, dashes, blanks of several kinds, digits of other
// scripts, signs, points, exponent letters, tabs and a surrogate.
const wchar_t kAlphabet[] = {
    L'-', L'-', L'"', L'"', L' ', L' ', L'0', L'1', L'5', L'9', L'.', L'e', L'E', L'+',
    L'F', L'L', L'S', L's', L'f', L'l', L'T', L't', L'y', L'p', L'Q', L'N', L'm', L'a',
    L'\t', L'\n', 0x00A0, 0x2007, 0x3000, 0x1680, 0x0660, 0x0669, 0xFF15, 0x0E53, 0xD83D,
};

// Keys stand here with and without a blank behind them and in other letter case, so an insertion
// can make a whole key, a glued one or a repeated one. 4294967296 and 2147483648 lie one above the
// largest unsigned and signed 32-bit integers.
const wchar_t* const kWords[] = {
    L"-Type ",   L"-SQN ",   L"-Domain ",  L"-Number ", L"-TimeStamp ", L"-paramType ",
    L"-params ", L"-TYPE",   L"-sqn",      L"-paramTypeS", L"\"Warning\"", L"\"State Change\"",
    L"\"Error\"", L"F ",     L"L ",        L"S ",       L"\" \"",       L"4294967296",
    L"2147483648", L"1e400", L"-1e-50",    L"0.000001", L"123456789012345678901234",
};

// n is deduced from the array, so a table can grow without a change here, though growing it
// changes which cases a seed gives. An entry listed twice is drawn twice as often: a quotation
// mark comes up 2 times in 39 from kAlphabet.
template <class T, std::size_t n>
T Pick(const T (&table)[n], Random& random) {
    return table[random.Below(n)];
}

// Works on a copy, and each edit sees the result of the one before. The edits depend on the text
// and the generator's state alone, so the seed and the order of calls fix every case. The result
// can equal the input, as when the only edit is a replacement that falls on the end of the text.
std::wstring Mutate(const std::wstring& text, Random& random) {
    std::wstring t = text;
    const std::size_t edits = 1 + random.Below(4);
    for (std::size_t e = 0; e < edits; ++e) {
        // at may equal t.size(), which lets an insertion append. Replacing and erasing need a
        // character at that place, so they do nothing there; storing a character at t[t.size()]
        // would be undefined behaviour.
        const std::size_t at = t.empty() ? 0 : random.Below(t.size() + 1);
        switch (random.Below(5)) {
            case 0:
                t.insert(at, 1, Pick(kAlphabet, random));
                break;
            case 1:
                if (at < t.size()) t[at] = Pick(kAlphabet, random);
                break;
            case 2:
                // Takes out 1 to 8 characters. erase stops at the end of the text, so a count of 8
                // that starts two characters before the end removes just those two.
                if (at < t.size()) t.erase(at, 1 + random.Below(8));
                break;
            case 3:
                t.insert(at, Pick(kWords, random));
                break;
            default:
                // A stretch of the text again, elsewhere: repeated keys.
                if (!t.empty()) {
                    // from lies inside the text, so substr cannot throw, and a length of up to 24
                    // is cut at the end of the text. substr returns a string of its own, so the
                    // insertion does not disturb what it copies from.
                    const std::size_t from = random.Below(t.size());
                    t.insert(at, t.substr(from, 1 + random.Below(24)));
                }
                break;
        }
    }
    return t;
}

TEST_F(ParserSameness, SimulatorRecordsParseAlike) {
    for (const std::wstring& text : orvbench::BenchRecordTexts(1200, 4000000000u)) {
        ExpectSameParse(text);
        // The message already holds the differing text, so stopping here keeps it from being
        // buried under those of later records.
        if (HasFailure()) return;
    }
}

TEST_F(ParserSameness, EdgeRecordsParseAlike) {
    const std::wstring longValue(300, L'7');
    const std::wstring longWord = L"-SQN" + std::wstring(300, L'x') + L" 5";
    // The opening quotation mark stands at index 5 + 256 = 261 here and at 5 + 250 = 255 in
    // nearQuote, one on each side of 256.
    const std::wstring farQuote = L"-Type" + std::wstring(256, L' ') + L"\"Error\"";
    const std::wstring nearQuote = L"-Type" + std::wstring(250, L' ') + L"\"Error\"";
    // A short second value follows the long one, so a disagreement about where the long one ends
    // can show in the second as well.
    const std::wstring longList =
        L"-paramType S S -params \"" + std::wstring(300, L'a') + L"\" \"b\"";
    const std::wstring longArgument = L"-paramType S -params \"" + std::wstring(260, L'q') + L"\"";
    const std::wstring longKinds = L"-paramType " + std::wstring(40, L'F') + L" -params \"1\"";
    // The entries are std::wstring so that built texts can stand beside literals. A \x escape
    // takes in every hex digit behind it, so the next character must not be one: in \x0131ype the
    // y ends it. Rounded to nearest, 7e-46 gives 0, being just under half the smallest float
    // (about 7.006e-46), while 1e-45 gives that smallest float; 3.4028235e38 gives the largest
    // float and 3.4028236e38 lies beyond the range.
    const std::wstring cases[] = {
        L"",
        L" ",
        L"-",
        L"--",
        L"\"",
        L"-Type \"Warning\" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
        L"-paramType F L S -params \"2.5\" \"3\" \"two words\"",
        L"-Type \"State Change\" -SQN 1032 -Domain 0 -Number 10015 -TimeStamp 1000000060",
        L"-tYpE \"Error\" -sqn 7 -DOMAIN 3 -number 9 -timestamp 0",
        L"-Type \"error\"", L"-Type \"  Error\"", L"-Type \"Error \"", L"-Type \"\"", L"-Type",
        L"-Type Error", L"-Types \"Warning\"", L"-Type\t\"Error\"",
        L"-SQN 4294967295", L"-SQN 4294967296", L"-SQN 99999999999999999999", L"-SQN -5",
        L"-SQN +5", L"-SQN", L"-SQN ", L"-SQN \"5\"", L"-SQN - 5", L"-SQNx 5", L"-SQN5",
        L"-SQN \x0665\x0660", L"-SQN \xFF11\xFF12", L"-SQN \x3000 12", L"-SQN \x00A0 12",
        L"-Domain 2147483647", L"-Domain 2147483648", L"-Number 3000000000", L"-Number 12 34",
        L"-TimeStamp 0", L"-TimeStamp 4294967295", L"-TimeStamp 4294967296",
        L"-SQN 1 -SQN 2", L"-sqn 3 -SQN 4", L"-Number -Number 5", L"-Numbers 5 -Number 6",
        L"-paramType", L"-paramType -params \"1\"", L"-params \"1\" \"2\"",
        L"-paramType F -params", L"-paramType F -params \"1", L"-paramType F L -params \"1\"",
        L"-paramType FLS -params \"1\" \"2\" \"3\"", L"-paramType F L S L F S",
        L"-paramType f L -params \"1\" \"2\"", L"-paramType F", L"-paramType F L S -params",
        L"-paramType L L L L L L -params \"1\" \"2\" \"3\" \"4\" \"5\" \"6\"",
        L"-paramType S S -params \"a\"\"b\"", L"-paramType S S -params \"a\" x \"b\"",
        L"-paramType S -params \"\"", L"-paramType S -params \" -Type \"",
        L"-paramTypeF -params \"1\"",
        L"-paramType F -params \"1e\" ", L"-paramType F -params \"1e+\"",
        L"-paramType F -params \".5\"", L"-paramType F -params \"5.\"",
        L"-paramType F -params \".\"",
        L"-paramType F -params \"-0\"", L"-paramType F -params \"+0.0\"",
        L"-paramType F -params \"3.4028235e38\"", L"-paramType F -params \"3.4028236e38\"",
        L"-paramType F -params \"1e-45\"", L"-paramType F -params \"7e-46\"",
        L"-paramType F -params \"0.1\"", L"-paramType F -params \"-199.875\"",
        L"-paramType F L -params \"0x10\" \"0x10\"", L"-paramType F -params \"inf\"",
        L"-paramType L -params \"2147483648\"", L"-paramType L -params \"-2147483649\"",
        L"-paramType L -params \" \t-42abc\"", L"-paramType L -params \"\x0665\"",
        L"-paramType S L -params \"-5 mm offset\" \"-50000\"",
        L"-Type \"Warning\"-SQN 5-Domain 6", L"-Type \"Warning\" -paramType S -params \"a\t\"",
        L"x-Type \"Error\"", L"\x0130-Type \"Error\"", L"-\x0131ype \"Error\"",
        longValue, L"-SQN " + longValue, L"-Number " + longValue, longWord, farQuote, nearQuote,
        longList, longArgument, longKinds,
        // Keys that stand where the pass over a record skips ahead, or just
        // behind such a place.
        L"-Type \"-SQN 5\" -SQN 6", L"-SQN-Domain 7", L"-SQN-Domain 7 -Domain 8",
        L"-SQNx-Number 4 -Number 5", L"-SQN 5-Domain 6-Number 7-TimeStamp 8",
        L"-SQN \"-Domain 3\" -Domain 4", L"-SQN 12\"-Domain 3", L"-Domain\t-SQN 4",
        L"-Number\x3000\x3000 17 -SQN 3", L"-TimeStamp" + std::wstring(300, L'x') + L"-SQN 9",
        L"-SQN " + longValue + L"-Domain 5", L"-SQN " + std::wstring(254, L'1') + L"-Domain 5",
        L"-SQN " + std::wstring(255, L'1') + L"-Domain 5",
        L"-SQN " + std::wstring(256, L'1') + L"-Domain 5",
        L"-SQN +" + std::wstring(254, L'0') + L"7 -Domain 5",
        L"-SQN " + std::wstring(254, L'0') + L"7 -Domain 5",
        L"-SQN " + std::wstring(255, L'0') + L"7 -Domain 5",
        L"-Number +" + std::wstring(253, L'0') + L"7",
        L"-TimeStamp " + std::wstring(254, L' ') + L"7",
        L"-params \"1\" -paramType F", L"-paramType F -Type \"-params \"2\"\" -params \"3\"",
        L"-paramType S -params \"-SQN 4\" -SQN 5", L"-paramType F-params \"1.5\"",
        L"-paramType\x00A0S -params \"x\"", L"-paramType S S -params \"a\t\" \"b\"",
        L"-paramType S S -params \"a\"\t\"b\"", L"-paramType S S -params \"a\" \t\"b\"",
        L"-paramType S -params \"" + std::wstring(253, L'z') + L"\"",
        L"-paramType S -params \"" + std::wstring(254, L'z') + L"\"",
        L"-paramType S -params \"" + std::wstring(255, L'z') + L"\"",
        L"-paramType S S -params \"" + std::wstring(250, L'z') + L"\" \"tail\"",
        L"-TYPE \"Warning\" -type \"Error\"", L"-Type \"Warning\"\"", L"-Type \"Warnin\"",
        L"-Type \"Warnings\"", L"-Type \"State Change", L"-Type \"Error",
        L"-Time-Type \"Error\"", L"-TimeStam -TimeStamp 3", L"-par-params \"1\" -paramType L",
    };
    // Some runs in the table grow by one character at a time, such as the 254, 255 and 256 digits
    // behind -SQN. Another key follows them directly, so a disagreement about where the run ends
    // can also show in what is read for -Domain.
    for (const std::wstring& text : cases) {
        ExpectSameParse(text);
        if (HasFailure()) return;
    }
}

TEST_F(ParserSameness, MutatedRecordsParseAlike) {
    const std::vector<std::wstring> texts = orvbench::BenchRecordTexts(200);
    // The generator runs on through all rounds, so a text gets fresh edits in each. Every mutation
    // starts from the unchanged text, which keeps it within four edits of a real record.
    Random random(1);
    for (int round = 0; round < 30; ++round) {
        for (const std::wstring& text : texts) {
            ExpectSameParse(Mutate(text, random));
            if (HasFailure()) return;
        }
    }
}

TEST_F(ParserSameness, DecimalTextsConvertAlike) {
    // Several texts sit on or beside the halfway point between two floats. 16777217 is 2^24 + 1,
    // midway between 16777216 and 16777218. 1.000000059604644775390625 is exactly 1 + 2^-24,
    // midway between 1 and the next float; the texts ending in 39062 and 390626 lie below and
    // above it by less than a double can show, so a conversion that rounds to double first sees a
    // tie in all three.
    const wchar_t* const cases[] = {
        L"", L" ", L"0", L"-0", L"+0", L"00000000000000000000000001", L"4294967295",
        L"4294967296", L"-4294967296", L"2147483647", L"2147483648", L"-2147483648",
        L"-2147483649", L"18446744073709551616", L" \t\n+12", L"\x3000-7", L"\x0661\x0662\x0663",
        L"1\x0662", L"\x17E5", L"\xFF19\xFF19", L"12abc", L"-", L"+", L"- 1", L"1.5", L"1.",
        L".1", L".", L"1e5", L"1E-5", L"1e", L"1e+", L"1e-", L"1ex", L"-1.25e+2",
        L"0.000000000000000000000000000000000000000000001", L"1e-46", L"1.4e-45", L"1e38",
        L"3.40282346638528859811704183484516925440e+38", L"3.4028235677973366e38",
        L"3.4028235677973367e38", L"340282356779733661637539395458142568448", L"1e39",
        L"-1e39", L"1e400", L"1e-400", L"1e99999999999", L"1e-99999999999",
        L"123456789012345678901234567890", L"0.1", L"0.2", L"0.3", L"2.5", L"-199.875",
        L"16777217", L"16777216.5", L"9007199254740993", L"9007199254740992.5",
        L"1.00000005960464477539062", L"1.000000059604644775390625",
        L"1.000000059604644775390626", L"0.30000001192092895507812500001",
    };
    // At the top of the range, 340282356779733661637539395458142568448 is 2^128 - 2^103, halfway
    // between the largest float and 2^128. 3.4028235677973366e38 lies just below it and
    // 3.4028235677973367e38 just above, where rounding to nearest leaves the float range.
    for (const wchar_t* text : cases) {
        ExpectSameDecimals(text);
        if (HasFailure()) return;
    }
}

// Random decimal numbers of every shape the float conversion meets: a sign,
// up to 30 digits with a point anywhere, an exponent now and then.
TEST_F(ParserSameness, RandomFloatTextsConvertAlike) {
    Random random(7);
    for (int i = 0; i < 200000; ++i) {
        std::wstring t;
        // A minus comes up in 1/3 of the texts, a plus in 1/3 * 1/4 = 1/12, and the other 7/12
        // have no sign.
        switch (random.Below(3)) {
            case 0: t += L'-'; break;
            case 1: if (random.Below(4) == 0) t += L'+'; break;
            default: break;
        }
        // The inner draw comes first and sets the limit: one text in four has 1 to 30 digits, the
        // others 1 to 10.
        const std::size_t digits = 1 + random.Below(random.Below(4) == 0 ? 30 : 10);
        // The point goes in front of digit number point, counted from 0. The two values digits and
        // digits + 1 are never reached by the loop and leave the point out: with 3 digits, 0 gives
        // a leading point and 3 or 4 give none. A point therefore always has a digit behind it
        // here.
        const std::size_t point = random.Below(digits + 2);
        // A digit is zero with probability 1/3 + 2/3 * 1/10 = 2/5.
        for (std::size_t d = 0; d < digits; ++d) {
            if (d == point) t += L'.';
            // Zeros often, so that runs of them lead and trail.
            t += random.Below(3) == 0 ? L'0' : static_cast<wchar_t>(L'0' + random.Below(10));
        }
        if (random.Below(4) == 0) {
            t += random.Below(2) ? L'e' : L'E';
            if (random.Below(2)) t += random.Below(2) ? L'-' : L'+';
            // One exponent in three is drawn from 0 to 399, which can leave the range of double as
            // well as that of float; the others stay within 0 to 39.
            t += std::to_wstring(random.Below(random.Below(3) == 0 ? 400 : 40));
        }
        ExpectSameDecimals(t);
        if (HasFailure()) return;
    }
}

// Every eighth the simulator writes, and the shortest text of many floats.
TEST_F(ParserSameness, SimulatorFloatTextsConvertAlike) {
    for (int k = 0; k < 8000; ++k) {
        // k / 8 - 200 runs from -200 to 799.875 and is exact in a float. Such a value has at most
        // three digits on each side of the point, so all three formats write it in full; %.3f adds
        // trailing zeros, as in -200.000 against -200.
        const float value = static_cast<float>(k) / 8.0f - 200.0f;
        for (const char* format : {"%.9g", "%g", "%.3f"}) {
            char narrow[32];
            std::snprintf(narrow, sizeof narrow, format, static_cast<double>(value));
            // The iterator pair widens the text one char at a time, which is enough for digits,
            // signs and points, and ends before the terminator.
            ExpectSameDecimals(std::wstring(narrow, narrow + std::strlen(narrow)));
        }
        if (HasFailure()) return;
    }
}

TEST_F(ParserSameness, SimulatorRepliesUnpackAlike) {
    // 2,000 records hold more argument values than the unpacking keeps the
    // lengths of between its two passes, so the records beyond those have
    // the ends of their values searched for again.
    for (std::size_t n : {0u, 1u, 10u, 1000u, 2000u}) {
        // There is no early return, so the larger sizes are compared even after a smaller one has
        // differed.
        ExpectSameUnpack(orvbench::BenchReply(n));
    }
}

TEST_F(ParserSameness, EdgeRepliesUnpackAlike) {
    const std::wstring record = L"-Type \"Error\" -SQN 12";
    // Some entries give a first number that disagrees with the records behind it, such as 5 with
    // nothing after the tab. Stretches of 2999 and 3000 characters come as pairs, both closed by a
    // tab and at the very end. A NUL is added as std::wstring(1, L'\0') because a literal
    // converted to a string ends at its first NUL.
    const std::wstring cases[] = {
        L"",
        L"-NoMess,All 0,1",
        L"-NoMess,All 0,1\t",
        L"-NoMess,All 0,1\ttail",
        L"-NoMess,All 1,1\t\t",
        L"-NoMess,All 2,0\t\t\t",
        L"-NoMess,All 2,0\t\t\t\t",
        L"-NoMess,All 2,0\t" + record + L"\t" + record,
        L"-NoMess,All 1,1\t" + record + L"\t" + std::wstring(2999, L'x'),
        L"-NoMess,All 1,1\t" + record + L"\t" + std::wstring(3000, L'x'),
        L"-NoMess,All 1,1\t" + std::wstring(2999, L'y') + L"\t",
        L"-NoMess,All 1,1\t" + std::wstring(3000, L'y') + L"\t",
        L"-NoMess,All 0,1\t" + std::wstring(3000, L'y') + L"\t",
        L"-NoMess,All 1,1\t" + record + L"\t" + std::wstring(3000, L'y') + L"\t",
        L"-NoMess,All 3,1\t" + record + std::wstring(1, L'\0') + L"\t\t\t",
        L"-NoMess,All 1,1" + std::wstring(1, L'\0') + L"\t" + record + L"\t",
        L"-NoMess,All 1,1 junk\t" + record + L"\t",
        L"-NoMess,All   4294967295,-7\t",
        L"-NoMess,All 5,1\t",
        L" -NoMess,All 1,1\t" + record + L"\t",
        L"-NoMess,All 1\t" + record + L"\t",
        L"-NoMess,All 1,\t" + record + L"\t",
        L"-NoMess,all 1,1\t" + record + L"\t",
    };
    for (const std::wstring& reply : cases) {
        ExpectSameUnpack(reply);
        if (HasFailure()) return;
    }
}

// Records on every edge of the controller's own form, which the walk reads
// where they stand: each alone in a reply, and all of them in one.
TEST_F(ParserSameness, RecordsNearTheControllerFormUnpackAlike) {
    // The entries built on head vary only what comes behind the time stamp, so a difference in one
    // of them comes from that part.
    const std::wstring head = L"-Type \"Warning\" -SQN 7 -Domain 2 -Number 10311 -TimeStamp 1797946882";
    auto list = [](std::size_t valueLength) {
        return L" -paramType S -params \"" + std::wstring(valueLength, L'v') + L"\"";
    };
    // Neighbouring entries step over a length or a count: ten and eleven digits behind -SQN, five
    // and six values, 252 to 255 characters from list(). 4294967301 is 2^32 + 5 and would read as
    // 5 if it were cut to 32 bits.
    const std::wstring records[] = {
        head,
        head + L" ",
        head + L" -paramType F L S -params \"2.5\" \"-17519\" \"-5 mm offset\"",
        L"-Type \"Error\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"State Change\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"Errors\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"error\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"Error \" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \" Error\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"Error\" -SQN  1 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"Error\" -SQN 9999999999 -Domain 2147483648 -Number 4294967296 -TimeStamp 4294967295",
        L"-Type \"Error\" -SQN 99999999999 -Domain 3 -Number 4 -TimeStamp 5",
        L"-Type \"Error\" -SQN 0000000001 -Domain 00000000000 -Number 4 -TimeStamp 5",
        L"-Type \"Error\" -SQN 1 -Domain -3 -Number +4 -TimeStamp 5",
        L"-Type \"Error\" -SQN 1 -Domain 3 -Number 4 -TimeStamp",
        L"-Type \"Error\" -SQN 1 -Domain 3 -Number 4 -TimeStamp 5 -SQN 6",
        L"-Type \"Error\" -SQN 1 -Domain \x0663 -Number 4 -TimeStamp 5",
        head + L" -paramType F L S L F -params \"1\" \"2\" \"3\" \"4\" \"5\"",
        head + L" -paramType F L S L F S -params \"1\" \"2\" \"3\" \"4\" \"5\" \"6\"",
        head + L" -paramType F L -params \"1\"",
        head + L" -paramType F -params \"1\" \"2\"",
        head + L" -paramType F  L -params \"1\" \"2\"",
        head + L" -paramType F L  -params \"1\" \"2\"",
        head + L" -paramType X -params \"1\"",
        head + L" -paramType f -params \"1\"",
        head + L" -paramType F -params \"1\" ",
        head + L" -paramType F -params  \"1\"",
        head + L" -paramType F -params \"1\"x",
        head + L" -paramType F L -params \"1\"\"2\"",
        head + L" -paramType S -params \"\"",
        head + L" -paramType S S -params \"-Type \\\"Error\\\"\" \"-SQN 99\"",
        head + L" -paramType F F F F F -params \"1e\" \"2.5e+\" \".5\" \"+3\" \" 4\"",
        head + L" -paramType F F L L L -params \"1e400\" \"-0\" \"-2147483649\" \"4294967301\" \"x\"",
        head + list(252),
        head + list(253),
        head + list(254),
        head + list(255),
        head + L" -paramType S -params \"a" + std::wstring(1, L'\0') + L"b\"",
        head + L" -paramType S -params \"a\tb\"",
        head + L" -paramType S -params \"a\xD83D\xDE00\x3000\x00A0\"",
        head + L" -paramtype F -params \"1\"",
        head + L" -paramType F -Params \"1\"",
    };
    std::wstring all;
    for (const std::wstring& record : records) {
        ExpectSameUnpack(L"-NoMess,All 1,1\t" + record + L"\t");
        // The same record at the very end of a reply, with no tab behind it.
        ExpectSameUnpack(L"-NoMess,All 1,1\t" + record);
        // The joined reply below is reached only when every record has agreed alone, so a failure
        // there points to how records affect one another.
        if (HasFailure()) return;
        all += record + L"\t";
    }
    // The number in front counts the entries of the table. One entry has a tab inside its value,
    // so the joined text holds one tab more than that number.
    ExpectSameUnpack(L"-NoMess,All " + std::to_wstring(std::size(records)) + L",0\t" + all);
}

TEST_F(ParserSameness, MutatedRepliesUnpackAlike) {
    const std::wstring reply = orvbench::BenchReply(12);
    Random random(11);
    // Each round starts from the untouched reply, so damage does not pile up; only the generator's
    // state carries over.
    for (int i = 0; i < 3000; ++i) {
        std::wstring t = Mutate(reply, random);
        // Tabs and NULs now and then, where the walk turns.
        if (random.Below(3) == 0) t.insert(random.Below(t.size() + 1), 1, L'\t');
        // kAlphabet and kWords hold no NUL, so Mutate does not add one itself. The form with a
        // count inserts it as an ordinary character, where a literal would end at it.
        if (random.Below(20) == 0) t.insert(random.Below(t.size() + 1), 1, L'\0');
        ExpectSameUnpack(t);
        if (HasFailure()) return;
    }
}

}  // namespace
