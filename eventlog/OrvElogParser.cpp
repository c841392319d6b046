// The event-record text parser: one record text into one OrvElogMsg.
//
// A record text is a run of keys, each followed by its value, for example
//   -Type "Warning" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000
//   -paramType F L S -params "2.5" "3" "two words"
// All text handling works in place or in fixed-size stack buffers; the only
// allocations are the argument array and one BSTR per string argument.
//
// Reading a reply is the component's hot path, so a record text is read in
// one pass that notes where each key first stands; every finder is then
// handed the text from that place on. A finder's value depends only on the
// characters from the key's first place onwards, so it comes out exactly as
// if the finder had searched the whole text itself.
#include "eventlog/COrvEventLog.h"
#include "eventlog/OrvDecimal.h"
#include "eventlog/OrvWideText.h"
#include "framework/OrvHolders.h"

#include <cwchar>

namespace {

// Limits of the record texts, in characters without the terminator. A
// longer value is cut to its buffer; a longer stretch between a key and its
// value is refused (see FindKeyStretch).
constexpr std::size_t kMaxValueLength = 255;      // -Type, -SQN, -Domain, -Number, -TimeStamp
constexpr std::size_t kMaxParamTypeLength = 15;   // -paramType
constexpr std::size_t kMaxListLength = 255;       // -params, quotation marks included
constexpr std::size_t kMaxKeyStretch = 255;       // key to quotation mark, or the key's word
constexpr std::size_t kMaxArgumentLength = 254;   // one argument value
constexpr ULONG kMaxArguments = 5;

constexpr OLECHAR kQuote = L'"';

// Seconds from 1 January 1601 to 1 January 1970, and file-time units (100
// ns) per second.
constexpr unsigned long long kEpochDifferenceSeconds = 11644473600ull;
constexpr unsigned long long kFileTimeUnitsPerSecond = 10000000ull;

struct TypeWord {
    const OLECHAR* word;
    OrvElogType type;
};
const TypeWord kTypeWords[] = {
    {L"Error", ElogError},
    {L"Warning", ElogWarning},
    {L"State Change", ElogStateChange},
};

inline OLECHAR AsciiLower(OLECHAR c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// orv::IsWideSpace, answered here for the printable ASCII characters that
// make up nearly every record text.
inline bool IsSpace(OLECHAR c) {
    if (c > L' ' && c < 0x7F) return false;
    return c == L' ' || orv::IsWideSpace(c);
}

// Whether key stands at p, A-Z matching a-z. The key holds no null, so the
// text's terminator ends the compare.
inline bool KeyStandsAt(const OLECHAR* p, const OLECHAR* key) {
    for (; *key; ++p, ++key) {
        if (AsciiLower(*p) != AsciiLower(*key)) return false;
    }
    return true;
}

// The first place where key stands in text, A-Z matching a-z; null when
// there is none or the key is empty. Nothing is asked of the characters
// around the place, so a key also matches the start of a longer word.
const OLECHAR* FindKey(const OLECHAR* text, const OLECHAR* key) {
    if (!text || !key || !*key) return nullptr;
    for (const OLECHAR* place = text; *place; ++place) {
        if (KeyStandsAt(place, key)) return place;
    }
    return nullptr;
}

// The keys of a record text, in the order in which ParseElogMsg reads them.
enum RecordKey { kType, kSqn, kDomain, kNumber, kTimeStamp, kParamType, kParams, kKeyCount };
constexpr const OLECHAR* kKeyWords[kKeyCount] = {
    L"-Type", L"-SQN", L"-Domain", L"-Number", L"-TimeStamp", L"-paramType", L"-params",
};
// KeyPlaces tells the keys apart by the letter after the dash.
constexpr bool LetterAfterDash(RecordKey key, OLECHAR lower, OLECHAR upper) {
    return kKeyWords[key][0] == L'-' && (kKeyWords[key][1] == lower || kKeyWords[key][1] == upper);
}
static_assert(LetterAfterDash(kType, L't', L'T') && LetterAfterDash(kTimeStamp, L't', L'T') &&
                  LetterAfterDash(kSqn, L's', L'S') && LetterAfterDash(kDomain, L'd', L'D') &&
                  LetterAfterDash(kNumber, L'n', L'N') && LetterAfterDash(kParamType, L'p', L'P') &&
                  LetterAfterDash(kParams, L'p', L'P'),
              "KeyPlaces dispatches on these letters");

// Where each key first stands in a record text, found in one pass: each key
// begins with a dash, so only the dashes are candidate places, and the
// letter after the dash tells which keys can stand there. A key that does
// not occur gets the empty text, in which its finder fails just as it would
// in the whole record text.
class KeyPlaces {
public:
    explicit KeyPlaces(const OLECHAR* text) {
        for (const OLECHAR*& place : places_) place = nullptr;
        missing_ = kKeyCount;
        for (const OLECHAR* p = std::wcschr(text, L'-'); p && missing_ > 0;
             p = std::wcschr(p + 1, L'-')) {
            switch (AsciiLower(p[1])) {
                case L't':
                    Try(p, kType);
                    Try(p, kTimeStamp);
                    break;
                case L's': Try(p, kSqn); break;
                case L'd': Try(p, kDomain); break;
                case L'n': Try(p, kNumber); break;
                case L'p':
                    Try(p, kParamType);
                    Try(p, kParams);
                    break;
                default: break;
            }
        }
    }

    const OLECHAR* TextFrom(RecordKey key) const { return places_[key] ? places_[key] : L""; }

private:
    void Try(const OLECHAR* p, RecordKey key) {
        if (!places_[key] && KeyStandsAt(p, kKeyWords[key])) {
            places_[key] = p;
            --missing_;
        }
    }

    const OLECHAR* places_[kKeyCount];
    int missing_;
};

// The first quotation mark after the key's place; null when there is none,
// or when more than kMaxKeyStretch characters stand between the place and
// it: such a mark belongs to some other part of the record, if to any.
const OLECHAR* FindKeyStretch(const OLECHAR* place) {
    for (std::size_t passed = 0; *place; ++place, ++passed) {
        if (*place == kQuote) return place;
        if (passed == kMaxKeyStretch) return nullptr;
    }
    return nullptr;
}

// Copies the run of characters from p up to the first one that ends it, at
// most capacity - 1 of them, and terminates it. Returns the number copied.
template <class EndsRun>
std::size_t CopyRun(const OLECHAR* p, OLECHAR* value, std::size_t capacity, EndsRun endsRun) {
    std::size_t length = 0;
    while (*p && !endsRun(*p) && length + 1 < capacity) value[length++] = *p++;
    value[length] = 0;
    return length;
}

HRESULT EmptyValue(OLECHAR* value, std::size_t capacity) {
    if (value && capacity > 0) value[0] = 0;
    return E_FAIL;
}

// One argument value of a -params list at *position, which is left on the
// next value's opening quotation mark. A list that has ended gives an empty
// value and stays at its end.
void TakeArgumentValue(const OLECHAR** position, OLECHAR* value, std::size_t capacity) {
    const OLECHAR* p = *position;
    if (*p) ++p;  // the opening quotation mark, not examined
    CopyRun(p, value, capacity, [](OLECHAR c) { return c == kQuote; });
    while (*p && *p != kQuote) ++p;
    if (*p) ++p;  // the closing quotation mark
    if (*p) ++p;  // the separator, not examined
    *position = p;
}

OrvElogArgument MakeArgument(OLECHAR kind, const OLECHAR* valueText) {
    OrvElogArgument argument;
    // The widest member first, so that no byte of the entry is left unset
    // where a float or long is narrower than a pointer.
    argument.theArg.argStr = nullptr;
    switch (kind) {
        case L'F':
            argument.msgDef = ElogFloat;
            orv::ScanFloatDecimal(valueText, &argument.theArg.argFloat);
            break;
        case L'L':
            argument.msgDef = ElogLong;
            orv::ScanLongDecimal(valueText, &argument.theArg.argLong);
            break;
        default:
            argument.msgDef = ElogStr;
            // A failed allocation leaves a null BSTR, the empty string.
            argument.theArg.argStr = SysAllocString(valueText);
            break;
    }
    return argument;
}

bool IsArgumentKind(OLECHAR c) { return c == L'F' || c == L'L' || c == L'S'; }

}  // namespace

HRESULT COrvEventLog::ParseElogMsg(OrvElogMsg* pMsg, const OLECHAR* text) {
    if (!pMsg) return E_POINTER;
    if (!text) text = L"";

    pMsg->type = ElogNoType;
    pMsg->id = 0xFFFFFFFFu;
    pMsg->number = 0;
    pMsg->noArgs = 0;
    pMsg->eventTime.dwLowDateTime = 0;
    pMsg->eventTime.dwHighDateTime = 0;
    pMsg->sequenceNumber = 1;
    pMsg->arguments = nullptr;

    const KeyPlaces places(text);
    OLECHAR value[kMaxValueLength + 1];
    if (FindQuotedValue(places.TextFrom(kType), kKeyWords[kType], value, kMaxValueLength + 1) ==
        S_OK) {
        for (const TypeWord& t : kTypeWords) {
            if (std::wcscmp(value, t.word) == 0) pMsg->type = t.type;
        }
    }
    if (FindPlainValue(places.TextFrom(kSqn), kKeyWords[kSqn], value, kMaxValueLength + 1) ==
        S_OK) {
        pMsg->sequenceNumber = orv::ReadUnsignedDecimal(value);
    }
    // Signed numbers, stored bit for bit in unsigned fields.
    if (FindPlainValue(places.TextFrom(kDomain), kKeyWords[kDomain], value,
                       kMaxValueLength + 1) == S_OK) {
        pMsg->id = static_cast<ULONG>(orv::ReadSignedDecimal(value));
    }
    if (FindPlainValue(places.TextFrom(kNumber), kKeyWords[kNumber], value,
                       kMaxValueLength + 1) == S_OK) {
        pMsg->number = static_cast<ULONG>(orv::ReadSignedDecimal(value));
    }
    if (FindPlainValue(places.TextFrom(kTimeStamp), kKeyWords[kTimeStamp], value,
                       kMaxValueLength + 1) == S_OK) {
        const unsigned long long seconds = orv::ReadUnsignedDecimal(value);
        const unsigned long long fileTime =
            (seconds + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond;
        pMsg->eventTime.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
        pMsg->eventTime.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    }

    OLECHAR kinds[kMaxParamTypeLength + 1];
    if (FindPlainValue(places.TextFrom(kParamType), kKeyWords[kParamType], kinds,
                       kMaxParamTypeLength + 1) != S_OK) {
        return S_OK;
    }
    // Without a list every argument gets an empty value text.
    OLECHAR list[kMaxListLength + 1];
    FindQuotedList(places.TextFrom(kParams), kKeyWords[kParams], list, kMaxListLength + 1);

    const std::size_t kindsLength = std::wcslen(kinds);
    ULONG count = 0;
    while (count < kMaxArguments && 2 * count < kindsLength && IsArgumentKind(kinds[2 * count])) {
        ++count;
    }

    // A record whose arguments cannot be stored keeps none; the rest of it
    // stands.
    OrvTaskMem<OrvElogArgument> arguments(
        static_cast<OrvElogArgument*>(CoTaskMemAlloc(count * sizeof(OrvElogArgument))));
    if (!arguments.get()) return S_OK;

    const OLECHAR* position = list;
    OLECHAR argumentText[kMaxArgumentLength + 1];
    for (ULONG i = 0; i < count; ++i) {
        TakeArgumentValue(&position, argumentText, kMaxArgumentLength + 1);
        arguments.get()[i] = MakeArgument(kinds[2 * i], argumentText);
    }
    pMsg->noArgs = count;
    pMsg->arguments = arguments.release();
    return S_OK;
}

HRESULT COrvEventLog::FindQuotedList(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                     std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* quote = FindKeyStretch(place);
    if (!quote) return EmptyValue(value, capacity);
    CopyRun(quote, value, capacity, [](OLECHAR c) { return c == L'\t'; });
    return S_OK;
}

HRESULT COrvEventLog::FindQuotedValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                      std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* p = FindKeyStretch(place);
    if (!p) return EmptyValue(value, capacity);
    ++p;
    while (IsSpace(*p)) ++p;
    if (CopyRun(p, value, capacity, [](OLECHAR c) { return c == kQuote; }) == 0) {
        return EmptyValue(value, capacity);
    }
    return S_OK;
}

HRESULT COrvEventLog::FindPlainValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                                     std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* p = place;
    for (std::size_t word = 0; *p && !IsSpace(*p); ++p, ++word) {
        if (word == kMaxKeyStretch) return EmptyValue(value, capacity);
    }
    while (IsSpace(*p)) ++p;
    // Found with nothing behind it: an empty value, which converts to 0.
    CopyRun(p, value, capacity, [](OLECHAR c) { return c == kQuote || c == L'-'; });
    return S_OK;
}
