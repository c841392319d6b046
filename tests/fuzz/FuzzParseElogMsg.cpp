// The event-record parser and its three key finders on any record text.
//
// ParseElogMsg always succeeds with a whole record that frees cleanly; a
// text without any key gives the defaults. Each finder (a sample of the
// finders, keys and buffer sizes per input, FuzzSample.h) writes only inside
// the buffer it is given, always terminates its value, finds a key exactly
// where a case-blind search finds it, and gives an empty value when it
// fails.
#include "enum/OrvElogRecords.h"
#include "tests/fuzz/FuzzAccessor.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzSample.h"
#include "tests/reliability/RecordChecks.h"

#include <cstring>
#include <iterator>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t* const kKeys[] = {L"-Type",      L"-SQN",       L"-Domain", L"-Number",
                                L"-TimeStamp", L"-paramType", L"-params"};
// The parser's own buffer sizes, and a tiny one for the cutting paths.
const std::size_t kCapacities[] = {1, 2, 16, 256};
constexpr wchar_t kCanary = 0x2A2A;

wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool ContainsKey(const std::wstring& text, const std::wstring& key) {
    for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < key.size() && Lower(text[at + k]) == Lower(key[k])) ++k;
        if (k == key.size()) return true;
    }
    return false;
}

enum class Finder { QuotedValue, PlainValue, QuotedList };

HRESULT Find(COrvEventLogProbe* parser, Finder finder, const wchar_t* text, const wchar_t* key,
             wchar_t* value, std::size_t capacity) {
    switch (finder) {
        case Finder::QuotedValue:
            return parser->FindQuotedValue(text, key, value, capacity);
        case Finder::PlainValue:
            return parser->FindPlainValue(text, key, value, capacity);
        default:
            return parser->FindQuotedList(text, key, value, capacity);
    }
}

constexpr Finder kFinders[] = {Finder::QuotedValue, Finder::PlainValue, Finder::QuotedList};
constexpr std::size_t kFinderCases =
    std::size(kKeys) * std::size(kCapacities) * std::size(kFinders);
// The finder cases that one input checks.
constexpr std::size_t kFinderCasesPerInput = 6;

// Only made when a check fails: building it for every check would cost as
// much as the checks.
std::wstring Where(const wchar_t* key, std::size_t capacity, const std::wstring& text) {
    return L"key " + std::wstring(key) + L", capacity " + std::to_wstring(capacity) + L", text " +
           text;
}

void CheckFinder(COrvEventLogProbe* parser, Finder finder, const std::wstring& text, const wchar_t* key,
                 std::size_t capacity) {
    std::vector<wchar_t> buffer(capacity + 8, kCanary);
    const HRESULT hr = Find(parser, finder, text.c_str(), key, buffer.data(), capacity);
    const auto where = [&] { return Where(key, capacity, text); };
    ORV_FUZZ_CHECK(hr == S_OK || hr == E_FAIL, where());
    for (std::size_t i = capacity; i < buffer.size(); ++i) {
        ORV_FUZZ_CHECK(buffer[i] == kCanary, L"written beyond the buffer: " + where());
    }
    const std::size_t length = std::wcslen(buffer.data());  // a terminator must be inside
    ORV_FUZZ_CHECK(length < capacity, L"value not terminated: " + where());
    const std::wstring value(buffer.data(), length);

    if (!ContainsKey(text, key)) {
        ORV_FUZZ_CHECK(hr == E_FAIL && value.empty(), L"found a missing key: " + where());
        return;
    }
    if (hr == E_FAIL) {
        ORV_FUZZ_CHECK(value.empty(), L"a failed find left a value: " + where());
        return;
    }
    switch (finder) {
        case Finder::QuotedValue:
            ORV_FUZZ_CHECK(!value.empty(), L"an empty quoted value was found: " + where());
            ORV_FUZZ_CHECK(value.find(L'"') == std::wstring::npos, where());
            break;
        case Finder::PlainValue:
            ORV_FUZZ_CHECK(value.find_first_of(L"\"-") == std::wstring::npos, where());
            break;
        case Finder::QuotedList:
            ORV_FUZZ_CHECK(capacity == 1 || value[0] == L'"',
                           L"a list that does not start at its quotation mark: " + where());
            ORV_FUZZ_CHECK(value.find(L'\t') == std::wstring::npos, L"a list holds a tab: " + where());
            break;
    }
}

bool HoldsDefaults(const OrvElogMsg& r) {
    return r.type == ElogNoType && r.id == 0xFFFFFFFFu && r.number == 0 && r.noArgs == 0 &&
           r.eventTime.dwLowDateTime == 0 && r.eventTime.dwHighDateTime == 0 &&
           r.sequenceNumber == 1 && r.arguments == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::JoinApartment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A record text is null-terminated; the unpacker never passes a tab.
    const std::wstring text = orvfuzz::UpToNul(orvfuzz::WideFromBytes(data, size));
    const orvcheck::LiveBlocks blocksBefore = orvcheck::LiveBlocks::Now();
    {
        orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
        OrvElogMsg record;
        std::memset(&record, 0xA5, sizeof record);  // every field must be written
        ORV_FUZZ_CHECK(accessor.object->ParseElogMsg(&record, text.c_str()) == S_OK, text);
        const std::wstring fault = orvcheck::RecordFault(record);
        ORV_FUZZ_CHECK(fault.empty(), fault + L" from " + text);
        bool anyKey = false;
        for (const wchar_t* key : kKeys) anyKey = anyKey || ContainsKey(text, key);
        ORV_FUZZ_CHECK(anyKey || HoldsDefaults(record), L"defaults not kept in " + text);
        OrvDestroyRecord(record);

        for (std::size_t c : orvfuzz::SampleCases(data, size, kFinderCases, kFinderCasesPerInput)) {
            const std::size_t finder = c % std::size(kFinders);
            const std::size_t capacity = c / std::size(kFinders) % std::size(kCapacities);
            const std::size_t key = c / std::size(kFinders) / std::size(kCapacities);
            CheckFinder(accessor.object, kFinders[finder], text, kKeys[key], kCapacities[capacity]);
        }
        bool errorIsNull = false;
        orvcheck::ErrorTextOf(accessor.eventLog.get(), &errorIsNull);
        ORV_FUZZ_CHECK(errorIsNull, L"the parser wrote the error text: " + text);
    }
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + text);
    return 0;
}
