// The decimal conversions of record values, with the results of the 32-bit
// Windows runtime written out, so that both builds are held to them.
#include "eventlog/OrvDecimal.h"
#include "ParserTestSupport.h"

#include <limits>

using namespace parsertest;
using orvtest::Narrow;

namespace {

struct WholeCase {
    const wchar_t* text;
    ULONG unsignedValue;  // as wcstoul reads it
    LONG signedValue;     // as wcstol reads it
};

TEST(Decimal, StringToNumber) {
    const WholeCase cases[] = {
        {L"0", 0, 0},
        {L"1031", 1031, 1031},
        {L"2147483647", 2147483647u, 2147483647},
        {L"2147483648", 2147483648u, 2147483647},
        {L"4294967295", 4294967295u, 2147483647},
        {L"4294967296", 4294967295u, 2147483647},
        {L"99999999999999999999", 4294967295u, 2147483647},
        // A minus sign negates the unsigned result modulo 2^32, after a
        // magnitude beyond 32 bits became 4294967295.
        {L"-5", 4294967291u, -5},
        {L"-2147483648", 2147483648u, -2147483647 - 1},
        {L"-2147483649", 2147483647u, -2147483647 - 1},
        {L"-4294967295", 1, -2147483647 - 1},
        {L"-4294967296", 1, -2147483647 - 1},
        {L"-99999999999999999999", 1, -2147483647 - 1},
        {L"+12", 12, 12},
        {L" \t\r\n\v\f12x", 12, 12},
        {L"\x00A0\x1680\x2000\x200A\x2028\x2029\x202F\x205F\x3000 9", 9, 9},
        // Not white space for the runtime.
        {L"\x0085 9", 0, 0},
        {L"\x200B 9", 0, 0},
        {L"\xFEFF 9", 0, 0},
        {L"\x001C 9", 0, 0},
        // Digits of other scripts, alone and mixed.
        {L"\x0661\x0662", 12, 12},
        {L"\x06F9\x0966\x09EF", 909, 909},
        {L"\x0A67\x0AE7\x0B67\x0C67\x0CE7\x0D67\x0E51\x0ED1\x0F21", 111111111, 111111111},
        {L"\x1041\x17E1\x1811\xFF11", 1111, 1111},
        {L"1\x0662", 12, 12},
        {L"\x065F", 0, 0},
        {L"\x066A", 0, 0},
        {L"\xFF1A", 0, 0},
        {L"", 0, 0},
        {L"x", 0, 0},
        {L"+", 0, 0},
        {L"-", 0, 0},
        {L"+-5", 0, 0},
        {L"- 5", 0, 0},
        {L"0x10", 0, 0},
        {L"12 34", 12, 12},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(c.unsignedValue, orv::ReadUnsignedDecimal(c.text));
        EXPECT_EQ(c.signedValue, orv::ReadSignedDecimal(c.text));
    }
    EXPECT_EQ(0u, orv::ReadUnsignedDecimal(nullptr));
    EXPECT_EQ(0, orv::ReadSignedDecimal(nullptr));
}

struct ScanLongCase {
    const wchar_t* text;
    bool converts;
    LONG value;
};

TEST(Decimal, ScanLong) {
    const ScanLongCase cases[] = {
        {L"3", true, 3},
        {L"  -7 rest", true, -7},
        {L"+2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        // Beyond 32 bits the runtime keeps the number modulo 2^32.
        {L"2147483648", true, -2147483647 - 1},
        {L"3000000000", true, -1294967296},
        {L"4294967295", true, -1},
        {L"4294967296", true, 0},
        {L"4294967301", true, 5},
        {L"-2147483649", true, 2147483647},
        {L"-3000000000", true, 1294967296},
        {L"99999999999999999999", true, 1661992959},
        {L"\x3000\x1680 5", true, 5},
        // Only ASCII digits.
        {L"1\x0662", true, 1},
        {L"\x0661", false, 0},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"x1", false, 0},
        {L"+", false, 0},
        {L"-", false, 0},
        {L"--5", false, 0},
        {L"- 5", false, 0},
    };
    for (const ScanLongCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        LONG value = 0x5a5a;
        EXPECT_EQ(c.converts, orv::ScanLongDecimal(c.text, &value));
        EXPECT_EQ(c.value, value);
    }
    LONG value = 0x5a5a;
    EXPECT_FALSE(orv::ScanLongDecimal(nullptr, &value));
    EXPECT_EQ(0, value);
}

struct ScanFloatCase {
    const wchar_t* text;
    bool converts;
    ULONG bits;
};

// 1 + 2^-24 + 2^-53: to double it ties to even, down to 1 + 2^-24, which as
// a float ties to even again, down to 1. Anything above it, however far out,
// rounds up to 1 + 2^-23 in both steps.
const wchar_t kDoubleHalfway[] = L"1.00000005960464488641292746251565404236316680908203125";

TEST(Decimal, ScanFloat) {
    const std::wstring longZeros = Repeat(L'0', 900);
    const std::wstring aboveHalfway = std::wstring(kDoubleHalfway) + longZeros + L"1";
    const std::wstring atHalfway = std::wstring(kDoubleHalfway) + longZeros;
    const std::wstring manyDigits = L"1" + longZeros + L"e-900";
    const std::wstring tinyByDigits = L"0." + longZeros + L"25";
    const ScanFloatCase cases[] = {
        {L"2.5", true, 0x40200000u},
        {L"3", true, 0x40400000u},
        {L"  -3.25e2", true, 0xC3A28000u},
        {L"+5", true, 0x40A00000u},
        {L".5", true, 0x3F000000u},
        {L"5.", true, 0x40A00000u},
        {L"00012.50", true, 0x41480000u},
        {L"5e0001", true, 0x42480000u},
        {L"5E-1", true, 0x3F000000u},
        {L"0.1", true, 0x3DCCCCCDu},
        {L"-0", true, 0x80000000u},
        {L"1.5.5", true, 0x3FC00000u},
        {L"1,5", true, 0x3F800000u},
        {L"3.4028235e38", true, 0x7F7FFFFFu},
        {L"3.4028236e38", true, 0x7F800000u},
        {L"1e39", true, 0x7F800000u},
        {L"-1e400", true, 0xFF800000u},
        // Halfway between FLT_MAX and 2^128 rounds to even, to infinity; one
        // below it is that same double, and the double below it is FLT_MAX.
        {L"340282356779733661637539395458142568448", true, 0x7F800000u},
        {L"340282356779733661637539395458142568447", true, 0x7F800000u},
        {L"340282356779733623858607532500980858880", true, 0x7F7FFFFFu},
        {L"1.17549435e-38", true, 0x00800000u},
        {L"1e-45", true, 0x00000001u},
        {L"7e-46", true, 0x00000000u},
        {L"1e-50", true, 0x00000000u},
        {L"1e-99999999999", true, 0x00000000u},
        {L"1.00000006", true, 0x3F800001u},
        // Rounded to double first, as the runtime stores "%f".
        {L"1.0000000596046447753906251", true, 0x3F800000u},
        {kDoubleHalfway, true, 0x3F800000u},
        {aboveHalfway.c_str(), true, 0x3F800001u},
        {atHalfway.c_str(), true, 0x3F800000u},
        {manyDigits.c_str(), true, 0x3F800000u},
        {tinyByDigits.c_str(), true, 0x00000000u},
        // A hexadecimal text is its leading 0.
        {L"0x1p3", true, 0x00000000u},
        {L"\x3000 1", true, 0x3F800000u},
        // No number: an exponent letter without digits spoils the field.
        {L"1e", false, 0},
        {L"1ex", false, 0},
        {L"2.5e-", false, 0},
        {L"1E 5", false, 0},
        {L"inf", false, 0},
        {L"infinity", false, 0},
        {L"nan", false, 0},
        {L".", false, 0},
        {L"-.", false, 0},
        {L"+.e1", false, 0},
        {L"--5", false, 0},
        {L"abc", false, 0},
        {L"", false, 0},
        {L"\x0661", false, 0},
    };
    for (const ScanFloatCase& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.text).substr(0, 60)));
        float value = -777.0f;
        EXPECT_EQ(c.converts, orv::ScanFloatDecimal(c.text, &value));
        EXPECT_EQ(c.bits, BitsOf(value)) << std::hex << BitsOf(value);
    }
    float value = -777.0f;
    EXPECT_FALSE(orv::ScanFloatDecimal(nullptr, &value));
    EXPECT_EQ(0u, BitsOf(value));
}

}  // namespace
