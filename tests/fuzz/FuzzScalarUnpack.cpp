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

// What tells the two unpackers apart to the checks.
template <class Value>
struct Unpacker {
    const wchar_t* name;
    HRESULT (STDMETHODCALLTYPE IOrvEventLog::*unpack)(VARIANT*, Value*);
    const wchar_t* key;
    const wchar_t* nullBstrError;  // the error text of a null BSTR
    const wchar_t* formatError;    // of any other refused reply
};

const Unpacker<LONG> kNumberOfEvents = {
    L"UnpackNumberOfEvents", &IOrvEventLog::UnpackNumberOfEvents, L"-NoOfEvents",
    L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR", L""};
const Unpacker<ULONG> kSequenceNumber = {
    L"UnpackSequenceNumber", &IOrvEventLog::UnpackSequenceNumber, L"-SeqNo", L"",
    L"UnpackSequenceNumber. Invalid format"};

template <class Value>
void Check(const Unpacker<Value>& unpacker, const std::wstring& text, bool nullBstr) {
    orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
    OrvVariant reply;
    reply.get()->vt = VT_BSTR;
    reply.get()->bstrVal = nullBstr ? nullptr : orvfuzz::AllocBstr(text);
    constexpr Value kSentinel = static_cast<Value>(0xDEADBEEFu);
    Value value = kSentinel;
    const HRESULT hr = (accessor.eventLog.get()->*unpacker.unpack)(reply.get(), &value);
    bool errorIsNull = false;
    const std::wstring error = orvcheck::ErrorTextOf(accessor.eventLog.get(), &errorIsNull);
    const std::wstring where = unpacker.name + (L" on " + text);

    if (nullBstr) {
        ORV_FUZZ_CHECK(hr == E_FAIL && value == kSentinel, where);
        ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, unpacker.nullBstrError, 1), error);
        return;
    }
    const Reference reference = ReadReference(text, unpacker.key);
    if (hr == S_OK) {
        ORV_FUZZ_CHECK(reference.verdict != Verdict::Refuses, L"accepted: " + where);
        if (reference.verdict == Verdict::Accepts) {
            // The bits, read as the unpacker's type.
            ORV_FUZZ_CHECK(value == static_cast<Value>(reference.bits),
                           L"read " + std::to_wstring(value) + L": " + where);
        }
        ORV_FUZZ_CHECK(errorIsNull, L"a success wrote the error text: " + where);
        return;
    }
    ORV_FUZZ_CHECK(hr == E_FAIL, L"undocumented HRESULT: " + where);
    ORV_FUZZ_CHECK(reference.verdict != Verdict::Accepts, L"refused: " + where);
    ORV_FUZZ_CHECK(value == kSentinel, L"a failure wrote the variable: " + where);
    ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, unpacker.formatError, 1),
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
    Check(kNumberOfEvents, text, size == 0);
    Check(kSequenceNumber, text, size == 0);
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + text);
    return 0;
}
