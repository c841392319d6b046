// The straightforward record text parser (see OrvReferenceParser.h): the
// component's parser as it was before it was made fast, kept line for line
// so that the differential tests compare against what clients always got.
#include "tests/reference/OrvReferenceParser.h"

#include "tests/reference/OrvReferenceDecimal.h"
#include "eventlog/OrvWideText.h"
#include "OrvHolders.h"

#include <cwchar>

namespace orv::reference {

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

// The first place where key stands in text, A-Z matching a-z; null when
// there is none or the key is empty. Nothing is asked of the characters
// around the place, so a key also matches the start of a longer word.
const OLECHAR* FindKey(const OLECHAR* text, const OLECHAR* key) {
    if (!text || !key || !*key) return nullptr;
    for (const OLECHAR* place = text; *place; ++place) {
        const OLECHAR* t = place;
        const OLECHAR* k = key;
        // The key holds no null, so the text's terminator ends the compare.
        while (*k && AsciiLower(*t) == AsciiLower(*k)) {
            ++t;
            ++k;
        }
        if (!*k) return place;
    }
    return nullptr;
}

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
            ScanFloatDecimal(valueText, &argument.theArg.argFloat);
            break;
        case L'L':
            argument.msgDef = ElogLong;
            ScanLongDecimal(valueText, &argument.theArg.argLong);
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

HRESULT ParseElogMsg(OrvElogMsg* pMsg, const OLECHAR* text) {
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

    OLECHAR value[kMaxValueLength + 1];
    if (FindQuotedValue(text, L"-Type", value, kMaxValueLength + 1) == S_OK) {
        for (const TypeWord& t : kTypeWords) {
            if (std::wcscmp(value, t.word) == 0) pMsg->type = t.type;
        }
    }
    if (FindPlainValue(text, L"-SQN", value, kMaxValueLength + 1) == S_OK) {
        pMsg->sequenceNumber = ReadUnsignedDecimal(value);
    }
    // Signed numbers, stored bit for bit in unsigned fields.
    if (FindPlainValue(text, L"-Domain", value, kMaxValueLength + 1) == S_OK) {
        pMsg->id = static_cast<ULONG>(ReadSignedDecimal(value));
    }
    if (FindPlainValue(text, L"-Number", value, kMaxValueLength + 1) == S_OK) {
        pMsg->number = static_cast<ULONG>(ReadSignedDecimal(value));
    }
    if (FindPlainValue(text, L"-TimeStamp", value, kMaxValueLength + 1) == S_OK) {
        const unsigned long long seconds = ReadUnsignedDecimal(value);
        const unsigned long long fileTime =
            (seconds + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond;
        pMsg->eventTime.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
        pMsg->eventTime.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    }

    OLECHAR kinds[kMaxParamTypeLength + 1];
    if (FindPlainValue(text, L"-paramType", kinds, kMaxParamTypeLength + 1) != S_OK) return S_OK;
    // Without a list every argument gets an empty value text.
    OLECHAR list[kMaxListLength + 1];
    FindQuotedList(text, L"-params", list, kMaxListLength + 1);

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

HRESULT FindQuotedList(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                       std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* quote = FindKeyStretch(place);
    if (!quote) return EmptyValue(value, capacity);
    CopyRun(quote, value, capacity, [](OLECHAR c) { return c == L'\t'; });
    return S_OK;
}

HRESULT FindQuotedValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                        std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* p = FindKeyStretch(place);
    if (!p) return EmptyValue(value, capacity);
    ++p;
    while (IsWideSpace(*p)) ++p;
    if (CopyRun(p, value, capacity, [](OLECHAR c) { return c == kQuote; }) == 0) {
        return EmptyValue(value, capacity);
    }
    return S_OK;
}

HRESULT FindPlainValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                       std::size_t capacity) {
    if (!value || capacity == 0) return E_FAIL;
    const OLECHAR* place = FindKey(text, key);
    if (!place) return EmptyValue(value, capacity);
    const OLECHAR* p = place;
    for (std::size_t word = 0; *p && !IsWideSpace(*p); ++p, ++word) {
        if (word == kMaxKeyStretch) return EmptyValue(value, capacity);
    }
    while (IsWideSpace(*p)) ++p;
    // Found with nothing behind it: an empty value, which converts to 0.
    CopyRun(p, value, capacity, [](OLECHAR c) { return c == kQuote || c == L'-'; });
    return S_OK;
}

}  // namespace orv::reference
