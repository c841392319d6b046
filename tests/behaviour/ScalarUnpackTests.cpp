// Unpacking the scalar replies: "-NoOfEvents %ld" and "-SeqNo %lu".
#include "eventlog/OrvWideText.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <cwchar>
#endif

using namespace orvtest;

namespace {

// Feeds reply texts to the accessor's two scalar unpackers and compares the result with tables of
// expected 32-bit values. The same tables serve twice: on Windows the scanning functions beneath
// are also run side by side with swscanf from msvcrt.dll, so a new row is checked against both. A
// text that does not convert must leave the output variable as it was, which is why the variables
// are preset to 0x5a5a. Separate tests cover bad arguments and the definition of white space.
struct ScanCase {
    const wchar_t* text;
    bool converts;
    ULONG bits;  // the 32 bits stored when it converts
};

// The key must match exactly from the first character, case included, but white space after it is
// optional and a sign must touch its digits. Wrapped values follow from the remainder: 4294967301
// is 2^32 + 5 and gives 5, and 10^20 leaves 1661992960, so twenty nines give 1661992959. The 0 in
// rows that do not convert is never compared.
const ScanCase kCountCases[] = {
    {L"-NoOfEvents 0", true, 0},
    {L"-NoOfEvents -5", true, static_cast<ULONG>(-5)},
    {L"-NoOfEvents 12 more words", true, 12},
    {L"-NoOfEvents12", true, 12},
    {L"-NoOfEvents \t\r\n 12", true, 12},
    {L"-NoOfEvents +12", true, 12},
    {L"-NoOfEvents 2147483647", true, 2147483647u},
    {L"-NoOfEvents -2147483648", true, 0x80000000u},
    // Beyond 32 bits the platform's runtime keeps the value modulo 2^32.
    {L"-NoOfEvents 2147483648", true, 0x80000000u},
    {L"-NoOfEvents 4294967296", true, 0},
    {L"-NoOfEvents 4294967301", true, 5},
    {L"-NoOfEvents 99999999999999999999", true, 1661992959u},
    {L"-NoOfEvents -2147483649", true, 2147483647u},
    {L"-NoOfEvents -99999999999999999999", true, 0u - 1661992959u},
    {L" -NoOfEvents 1", false, 0},
    {L"-NoOfEvents", false, 0},
    {L"-NoOfEvents ", false, 0},
    {L"-NoOfEventsX 1", false, 0},
    {L"-NoOfEvents -", false, 0},
    {L"-NoOfEvents - 1", false, 0},
    {L"-noofevents 1", false, 0},
    {L"-BufSize 1", false, 0},
    {L"", false, 0},
};

// A minus sign is accepted for the unsigned value too and negates it modulo 2^32: -1 gives
// 4294967295, and -4294967295 gives 1.
const ScanCase kSeqNoCases[] = {
    {L"-SeqNo 4294967295", true, 4294967295u},
    {L"-SeqNo -1", true, 4294967295u},
    {L"-SeqNo 0", true, 0},
    {L"-SeqNo 4294967296", true, 0},
    {L"-SeqNo 99999999999999999999", true, 1661992959u},
    {L"-SeqNo -4294967295", true, 1},
    {L"-SeqNo -2147483649", true, 2147483647u},
    {L"-SeqNo7", true, 7},
    {L"-SeqNo x", false, 0},
    {L"SeqNo 1", false, 0},
};

class ScalarUnpack : public ::testing::Test {
protected:
    // Never bound with Init: unpacking works on the reply alone.
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
};

TEST_F(ScalarUnpack, CountReplies) {
    for (const ScanCase& c : kCountCases) {
        SCOPED_TRACE(Narrow(c.text));
        BstrVariant reply(c.text);
        LONG value = 0x5a5a;
        const HRESULT hr = accessor->UnpackNumberOfEvents(reply.get(), &value);
        if (c.converts) {
            EXPECT_EQ(S_OK, hr);
            // The table holds bits, so the cast brings back the sign: 0x80000000 is compared as
            // -2147483648.
            EXPECT_EQ(static_cast<LONG>(c.bits), value);
        } else {
            EXPECT_EQ(E_FAIL, hr);
            EXPECT_EQ(0x5a5a, value);
            // A badly formed count gives an empty message, while a badly formed sequence number
            // gives one that names the method.
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
        }
    }
}

TEST_F(ScalarUnpack, SequenceNumberReplies) {
    for (const ScanCase& c : kSeqNoCases) {
        SCOPED_TRACE(Narrow(c.text));
        BstrVariant reply(c.text);
        ULONG value = 0x5a5a;
        const HRESULT hr = accessor->UnpackSequenceNumber(reply.get(), &value);
        if (c.converts) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(c.bits, value);
        } else {
            EXPECT_EQ(E_FAIL, hr);
            EXPECT_EQ(0x5a5au, value);
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                                       L"UnpackSequenceNumber. Invalid format", {true}));
        }
    }
}

TEST_F(ScalarUnpack, ArgumentChecksInOrder) {
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 3;
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    LONG count = 1;
    ULONG seq = 1;

    struct Case {
        const char* name;
        HRESULT hr;
        const wchar_t* message;
    };
    // The calls run inside the initializer, in the order of the rows, so the error text read
    // afterwards belongs to the last one. The out-pointer is checked first: the second row gives
    // E_POINTER although its VARIANT holds no text either.
    const Case countCases[] = {
        {"both null", accessor->UnpackNumberOfEvents(nullptr, nullptr), L""},
        {"null out", accessor->UnpackNumberOfEvents(&number, nullptr), L""},
        {"null data", accessor->UnpackNumberOfEvents(nullptr, &count), L""},
    };
    EXPECT_EQ(E_POINTER, countCases[0].hr);
    EXPECT_EQ(E_POINTER, countCases[1].hr);
    EXPECT_EQ(E_INVALIDARG, countCases[2].hr);
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));

    // A VARIANT of another type and a BSTR that is null are refused alike. Here it is the count
    // that gets a message and the sequence number that gets an empty one, the reverse of a bad
    // format.
    for (VARIANT* v : {&number, &nullText}) {
        EXPECT_EQ(E_FAIL, accessor->UnpackNumberOfEvents(v, &count));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                                   L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR",
                                   {true}));
        EXPECT_EQ(E_FAIL, accessor->UnpackSequenceNumber(v, &seq));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
    }
    EXPECT_EQ(E_POINTER, accessor->UnpackSequenceNumber(nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, accessor->UnpackSequenceNumber(nullptr, &seq));
    // Still 1 after all the refusals above, so none of them wrote to its output.
    EXPECT_EQ(1, count);
    EXPECT_EQ(1u, seq);
}

#ifdef _WIN32
// Our scanner against the system's own C runtime on the same texts: the
// native build relies on them being the same. The functions are taken from
// msvcrt.dll itself, because the toolchain's headers put a scanner of their
// own in place of swscanf.
class SystemRuntime {
public:
    // A function that is not found leaves a null pointer, which each test asserts on before using
    // it. The pointers are valid only while this object lives, because its destructor releases the
    // library.
    SystemRuntime() : module_(LoadLibraryW(L"msvcrt.dll")) {
        scan_ = reinterpret_cast<Scan>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "swscanf")));
        space_ = reinterpret_cast<IsSpace>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "iswspace")));
    }
    ~SystemRuntime() { FreeLibrary(module_); }
    using Scan = int(__cdecl*)(const wchar_t*, const wchar_t*, ...);
    using IsSpace = int(__cdecl*)(wint_t);
    Scan scan_ = nullptr;
    IsSpace space_ = nullptr;

private:
    HMODULE module_;
};

TEST(ScalarScan, MatchesTheSystemsScanf) {
    SystemRuntime runtime;
    ASSERT_NE(nullptr, runtime.scan_);
    for (const ScanCase& c : kCountCases) {
        SCOPED_TRACE(Narrow(c.text));
        long platform = 0x5a5a;
        const int fields = runtime.scan_(c.text, L"-NoOfEvents %ld", &platform);
        LONG ours = 0x5a5a;
        // swscanf returns 0 for a mismatch and EOF when the text ends before a number, so only a
        // result of 1 means that it converted.
        EXPECT_EQ(fields == 1, orv::ScanKeyedLong(c.text, L"-NoOfEvents", &ours));
        // Holds for refused texts too: both variables then keep 0x5a5a.
        EXPECT_EQ(platform, ours);
    }
    for (const ScanCase& c : kSeqNoCases) {
        SCOPED_TRACE(Narrow(c.text));
        unsigned long platform = 0x5a5a;
        const int fields = runtime.scan_(c.text, L"-SeqNo %lu", &platform);
        ULONG ours = 0x5a5a;
        EXPECT_EQ(fields == 1, orv::ScanKeyedUnsignedLong(c.text, L"-SeqNo", &ours));
        EXPECT_EQ(platform, ours);
    }
}

TEST(ScalarScan, WhiteSpaceIsTheSystemsWhiteSpace) {
    SystemRuntime runtime;
    ASSERT_NE(nullptr, runtime.space_);
    // Covers each 16-bit unit except the terminator. The counter must be wider than 16 bits, or it
    // would wrap to 0 and never reach the limit.
    for (unsigned c = 1; c < 0x10000; ++c) {
        // ASSERT stops at the first difference, where EXPECT could report thousands.
        ASSERT_EQ(runtime.space_(static_cast<wint_t>(c)) != 0,
                  orv::IsWideSpace(static_cast<OLECHAR>(c)))
            << "U+" << std::hex << c;
    }
}
#endif

}  // namespace
