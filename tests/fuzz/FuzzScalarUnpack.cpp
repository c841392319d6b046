// UnpackNumberOfEvents and UnpackSequenceNumber on any reply text.
//
// Each reply is also read by a small reference reader that knows only the
// plain ASCII form (key, ASCII white space, optional sign, ASCII digits) and
// the platform runtime's 32-bit rule (the digits' value modulo 2^32, then
// the sign); where it is sure, the unpacker must agree with it on success
// and value. A failure leaves the caller's variable as it was
// and the documented error text. An empty input stands for a null BSTR.
#include "tests/fuzz/FuzzAccessor.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/reliability/RecordChecks.h"

#include <string>

namespace {

enum class Verdict { Accepts, Refuses, Unsure };

struct Reference {
    Verdict verdict = Verdict::Unsure;
    ULONG bits = 0;  // the digits modulo 2^32, the sign applied
};

bool IsAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAscii(wchar_t c) { return c >= 0 && c < 0x80; }

Reference ReadReference(const std::wstring& whole, const std::wstring& key) {
    const std::wstring text = orvfuzz::UpToNul(whole);
    Reference r;
    if (text.compare(0, key.size(), key) != 0) {
        r.verdict = Verdict::Refuses;
        return r;
    }
    std::size_t i = key.size();
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    if (i < text.size() && !IsAscii(text[i])) return r;  // other white space or digits
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i >= text.size() || !IsAsciiDigit(text[i])) {
        if (i < text.size() && !IsAscii(text[i])) return r;
        r.verdict = Verdict::Refuses;
        return r;
    }
    unsigned long long n = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        n = (n * 10 + static_cast<unsigned>(text[i] - L'0')) & 0xFFFFFFFFull;
    }
    if (i < text.size() && !IsAscii(text[i])) return r;  // might be a digit of another script
    r.bits = negative ? 0u - static_cast<ULONG>(n) : static_cast<ULONG>(n);
    r.verdict = Verdict::Accepts;
    return r;
}

LONG SignedValue(const Reference& r) { return static_cast<LONG>(r.bits); }
ULONG UnsignedValue(const Reference& r) { return r.bits; }

void CheckNumberOfEvents(const std::wstring& text, bool nullBstr) {
    orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
    OrvVariant reply;
    reply.get()->vt = VT_BSTR;
    reply.get()->bstrVal = nullBstr ? nullptr : orvfuzz::AllocBstr(text);
    constexpr LONG kSentinel = static_cast<LONG>(0xDEADBEEF);
    LONG value = kSentinel;
    const HRESULT hr = accessor.eventLog->UnpackNumberOfEvents(reply.get(), &value);
    bool errorIsNull = false;
    const std::wstring error = orvcheck::ErrorTextOf(accessor.eventLog.get(), &errorIsNull);
    const std::wstring where = L"UnpackNumberOfEvents on " + text;

    if (nullBstr) {
        ORV_FUZZ_CHECK(hr == E_FAIL && value == kSentinel, where);
        ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(
                           error, L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR", 1),
                       error);
        return;
    }
    const Reference reference = ReadReference(text, L"-NoOfEvents");
    if (hr == S_OK) {
        ORV_FUZZ_CHECK(reference.verdict != Verdict::Refuses, L"accepted: " + where);
        if (reference.verdict == Verdict::Accepts) {
            ORV_FUZZ_CHECK(value == SignedValue(reference),
                           L"read " + std::to_wstring(value) + L": " + where);
        }
        ORV_FUZZ_CHECK(errorIsNull, L"a success wrote the error text: " + where);
        return;
    }
    ORV_FUZZ_CHECK(hr == E_FAIL, L"undocumented HRESULT: " + where);
    ORV_FUZZ_CHECK(reference.verdict != Verdict::Accepts, L"refused: " + where);
    ORV_FUZZ_CHECK(value == kSentinel, L"a failure wrote the variable: " + where);
    ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, L"", 1), error + L" after " + where);
}

void CheckSequenceNumber(const std::wstring& text, bool nullBstr) {
    orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
    OrvVariant reply;
    reply.get()->vt = VT_BSTR;
    reply.get()->bstrVal = nullBstr ? nullptr : orvfuzz::AllocBstr(text);
    constexpr ULONG kSentinel = 0xDEADBEEFu;
    ULONG value = kSentinel;
    const HRESULT hr = accessor.eventLog->UnpackSequenceNumber(reply.get(), &value);
    bool errorIsNull = false;
    const std::wstring error = orvcheck::ErrorTextOf(accessor.eventLog.get(), &errorIsNull);
    const std::wstring where = L"UnpackSequenceNumber on " + text;

    if (nullBstr) {
        ORV_FUZZ_CHECK(hr == E_FAIL && value == kSentinel, where);
        ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, L"", 1), error);
        return;
    }
    const Reference reference = ReadReference(text, L"-SeqNo");
    if (hr == S_OK) {
        ORV_FUZZ_CHECK(reference.verdict != Verdict::Refuses, L"accepted: " + where);
        if (reference.verdict == Verdict::Accepts) {
            ORV_FUZZ_CHECK(value == UnsignedValue(reference),
                           L"read " + std::to_wstring(value) + L": " + where);
        }
        ORV_FUZZ_CHECK(errorIsNull, L"a success wrote the error text: " + where);
        return;
    }
    ORV_FUZZ_CHECK(hr == E_FAIL, L"undocumented HRESULT: " + where);
    ORV_FUZZ_CHECK(reference.verdict != Verdict::Accepts, L"refused: " + where);
    ORV_FUZZ_CHECK(value == kSentinel, L"a failure wrote the variable: " + where);
    ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, L"UnpackSequenceNumber. Invalid format", 1),
                   error + L" after " + where);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::JoinApartment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = orvfuzz::WideFromBytes(data, size);
    const orvcheck::LiveBlocks blocksBefore = orvcheck::LiveBlocks::Now();
    CheckNumberOfEvents(text, size == 0);
    CheckSequenceNumber(text, size == 0);
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + text);
    return 0;
}
