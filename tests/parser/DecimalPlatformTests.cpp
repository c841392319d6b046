// Our decimal conversions against the 32-bit Windows C runtime itself, on
// the same inputs: wcstoul, wcstol and swscanf with "%ld" and "%f". Only the
// win32 build has the runtime; natively these tests are skipped, and the
// expected values of DecimalTests.cpp hold both builds to what is shown
// here.
#include "eventlog/OrvDecimal.h"
#include "ParserTestSupport.h"

#include <string>
#include <vector>

using namespace parsertest;
using orvtest::Narrow;

namespace {

#ifdef _WIN32

// The runtime's own functions, from msvcrt.dll. The toolchain's C++ headers
// replace swscanf by a C99 scanner of their own (it clamps "%ld" and reads
// "inf" and hexadecimal floats), which is not what a Windows program gets.
struct Runtime {
    using Swscanf = int(__cdecl*)(const wchar_t*, const wchar_t*, ...);
    using Wcstol = long(__cdecl*)(const wchar_t*, wchar_t**, int);
    using Wcstoul = unsigned long(__cdecl*)(const wchar_t*, wchar_t**, int);

    Runtime() {
        module = LoadLibraryW(L"msvcrt.dll");
        if (!module) return;
        swscanf = Function<Swscanf>("swscanf");
        wcstol = Function<Wcstol>("wcstol");
        wcstoul = Function<Wcstoul>("wcstoul");
    }
    ~Runtime() {
        if (module) FreeLibrary(module);
    }
    bool Loaded() const { return swscanf && wcstol && wcstoul; }

    // An export as the type it has; GetProcAddress knows no types.
    template <class T>
    T Function(const char* name) const {
        return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }

    HMODULE module = nullptr;
    Swscanf swscanf = nullptr;
    Wcstol wcstol = nullptr;
    Wcstoul wcstoul = nullptr;
};

// Compares every conversion on one text; returns the number of mismatches.
int Compare(const Runtime& runtime, const wchar_t* text) {
    int mismatches = 0;
    auto report = [&](const char* what) {
        ++mismatches;
        ADD_FAILURE() << what << " differs on \"" << Narrow(std::wstring(text).substr(0, 60))
                      << "\" (first character U+" << std::hex
                      << static_cast<unsigned>(text[0]) << ")";
    };

    const unsigned long platformUnsigned = runtime.wcstoul(text, nullptr, 10);
    if (orv::ReadUnsignedDecimal(text) != platformUnsigned) report("wcstoul");
    const long platformSigned = runtime.wcstol(text, nullptr, 10);
    if (orv::ReadSignedDecimal(text) != platformSigned) report("wcstol");

    long platformLong = 0x5a5a;
    const bool platformLongConverts = runtime.swscanf(text, L"%ld", &platformLong) == 1;
    LONG ourLong = 0;
    const bool ourLongConverts = orv::ScanLongDecimal(text, &ourLong);
    if (ourLongConverts != platformLongConverts ||
        (platformLongConverts && ourLong != platformLong)) {
        report("swscanf %ld");
    }

    float platformFloat = -777.0f;
    const bool platformFloatConverts = runtime.swscanf(text, L"%f", &platformFloat) == 1;
    float ourFloat = 0;
    const bool ourFloatConverts = orv::ScanFloatDecimal(text, &ourFloat);
    if (ourFloatConverts != platformFloatConverts ||
        (platformFloatConverts && BitsOf(ourFloat) != BitsOf(platformFloat))) {
        report("swscanf %f");
    }
    return mismatches;
}

const wchar_t* const kInputs[] = {
    L"0", L"1031", L"10002", L"2.5", L"3", L"  -7 rest", L"+12", L"12 34", L"12x",
    L"2147483647", L"2147483648", L"-2147483648", L"-2147483649", L"3000000000",
    L"-3000000000", L"4294967295", L"4294967296", L"4294967301", L"-4294967295",
    L"-4294967296", L"-5", L"99999999999999999999", L"-99999999999999999999",
    L"18446744073709551617", L"00012.50", L"0000000000000000000012",
    L"", L"   ", L"x", L"x1", L"+", L"-", L"--5", L"+-5", L"- 5", L"0x10", L"0x1p3",
    L" \t\r\n\v\f12x", L"\x3000\x1680 5", L"\x0085 9", L"\x200B 9", L"\xFEFF 9", L"\x001C 9",
    L"\x0661\x0662", L"1\x0662", L"\x06F9\x0966\x09EF", L"\xFF11\xFF12", L"\x065F", L"\xFF1A",
    L"  -3.25e2", L".5", L"5.", L"5e0001", L"5E-1", L"0.1", L"-0", L"1.5.5", L"1,5",
    L"3.4028235e38", L"3.4028236e38", L"1e39", L"1e400", L"-1e400",
    L"340282356779733661637539395458142568448", L"340282356779733661637539395458142568447",
    L"340282356779733623858607532500980858880", L"1.17549435e-38", L"1e-45", L"1.4e-45",
    L"7e-46", L"1e-50", L"1.00000006", L"1.0000000596046447753906251",
    L"1.00000005960464488641292746251565404236316680908203125",
    L"1e", L"1ex", L"2.5e-", L"1E 5", L"inf", L"infinity", L"nan", L".", L"-.", L"+.e1",
    L"abc", L"123456789.123456789e-3", L"-0.000000000000000000000000000000000000000000001",
};

TEST(DecimalPlatform, TableOfInputs) {
    const Runtime runtime;
    ASSERT_TRUE(runtime.Loaded());
    for (const wchar_t* text : kInputs) Compare(runtime, text);
}

TEST(DecimalPlatform, EveryCharacterBeforeANumber) {
    // Which characters are white space, digits or signs to the runtime.
    // U+FFFF is left out: it is also WEOF, the wide end-of-file value of a
    // 16-bit wint_t, and the runtime's "%f" scanner stores 0 for it as if
    // it had read a number; ours finds none there.
    const Runtime runtime;
    ASSERT_TRUE(runtime.Loaded());
    int mismatches = 0;
    for (unsigned c = 1; c < 0xFFFF && mismatches < 20; ++c) {
        const wchar_t text[] = {static_cast<wchar_t>(c), L'7', 0};
        mismatches += Compare(runtime, text);
        const wchar_t alone[] = {static_cast<wchar_t>(c), 0};
        mismatches += Compare(runtime, alone);
    }
    EXPECT_EQ(0, mismatches);
}

TEST(DecimalPlatform, LongDigitRuns) {
    const Runtime runtime;
    ASSERT_TRUE(runtime.Loaded());
    const std::wstring zeros(900, L'0');
    const std::wstring inputs[] = {
        L"1" + zeros + L"e-900",
        L"0." + zeros + L"25",
        L"1.00000005960464488641292746251565404236316680908203125" + zeros + L"1",
        L"1.00000005960464488641292746251565404236316680908203125" + zeros,
        std::wstring(254, L'9'),
        L"-" + std::wstring(253, L'9'),
    };
    for (const std::wstring& text : inputs) Compare(runtime, text.c_str());
}

#else

TEST(DecimalPlatform, TableOfInputs) { GTEST_SKIP() << "the Windows runtime runs on win32 only"; }

#endif

}  // namespace
