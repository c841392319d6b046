// The event-record text parser: one record text into one OrvElogMsg.
//
// A record text is a run of keys, each followed by its value, for example
//   -Type "Warning" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000
//   -paramType F L S -params "2.5" "3" "two words"
// All text handling works in place or in fixed-size stack buffers; the only
// allocations are the argument array and one BSTR per string argument.
//
// Reading a reply is the component's hot path, and a finder that looks for
// its key from the first character, once per key, reads a record many times
// over. ParseElogMsg therefore reads a record in one pass that notes where
// each key first stands, and takes each value from that place with the
// rules of the finder of its form; a value depends only on the characters
// from its key's first place onwards, so it comes out as the finder gives
// it. The finders themselves stay as they are for their own callers.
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
    std::size_t length;
    OrvElogType type;
};
const TypeWord kTypeWords[] = {
    {L"Error", 5, ElogError},
    {L"Warning", 7, ElogWarning},
    {L"State Change", 12, ElogStateChange},
};

inline OLECHAR AsciiLower(OLECHAR c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// Whether key stands at p, A-Z matching a-z. The key holds no null, so the
// text's terminator ends the compare.
inline bool KeyStandsAt(const OLECHAR* p, const OLECHAR* key) {
    for (; *key; ++p, ++key) {
        if (*p != *key && AsciiLower(*p) != AsciiLower(*key)) return false;
    }
    return true;
}

// The first place where key stands in text; null when there is none or the
// key is empty. Nothing is asked of the characters around the place, so a
// key also matches the start of a longer word.
const OLECHAR* FindKey(const OLECHAR* text, const OLECHAR* key) {
    if (!text || !key || !*key) return nullptr;
    for (const OLECHAR* place = text; *place; ++place) {
        if (KeyStandsAt(place, key)) return place;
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

// Copies length characters from p into value, at most capacity - 1 of
// them, and terminates it: what CopyRun gives for a run of that length.
// Returns the number copied.
std::size_t CopyText(const OLECHAR* p, std::size_t length, OLECHAR* value, std::size_t capacity) {
    if (length + 1 > capacity) length = capacity - 1;
    std::wmemcpy(value, p, length);
    value[length] = 0;
    return length;
}

HRESULT EmptyValue(OLECHAR* value, std::size_t capacity) {
    if (value && capacity > 0) value[0] = 0;
    return E_FAIL;
}

bool EndsPlainValue(OLECHAR c) { return c == kQuote || c == L'-'; }

// From a plain-form key's place: past the word that begins there (the key
// and whatever follows it up to white space) and the white space behind
// it, to the first character of the value. Null when the word is longer
// than kMaxKeyStretch, where FindPlainValue fails. The characters of the
// key are known to be no white space, so the word is counted from
// keyLength on.
const OLECHAR* PlainValueStart(const OLECHAR* place, std::size_t keyLength) {
    const OLECHAR* p = place + keyLength;
    for (std::size_t word = keyLength; *p && !orv::IsWideSpaceQuick(*p); ++p, ++word) {
        if (word == kMaxKeyStretch) return nullptr;
    }
    while (orv::IsWideSpaceQuick(*p)) ++p;
    return p;
}

// The keys of a record text, in the order in which ParseElogMsg reads them.
enum RecordKey { kType, kSqn, kDomain, kNumber, kTimeStamp, kParamType, kParams, kKeyCount };
struct KeyWord {
    const OLECHAR* word;
    std::size_t length;
};
constexpr KeyWord kKeyWords[kKeyCount] = {
    {L"-Type", 5},       {L"-SQN", 4},        {L"-Domain", 7}, {L"-Number", 7},
    {L"-TimeStamp", 10}, {L"-paramType", 10}, {L"-params", 7},
};

// One record text read in one pass: its end, and where each key first
// stands. Every key begins with a dash, so only the dashes are candidate
// places, and the letter after the dash tells which keys can stand there.
class RecordText {
public:
    explicit RecordText(const OLECHAR* text) : end_(text + std::wcslen(text)) {
        for (const OLECHAR*& place : places_) place = nullptr;
        int missing = kKeyCount;
        for (const OLECHAR* p = text; missing > 0; ++p) {
            p = std::wmemchr(p, L'-', static_cast<std::size_t>(end_ - p));
            if (!p) break;
            switch (AsciiLower(p[1])) {
                case L't':
                    missing -= Try(p, kType) + Try(p, kTimeStamp);
                    break;
                case L's': missing -= Try(p, kSqn); break;
                case L'd': missing -= Try(p, kDomain); break;
                case L'n': missing -= Try(p, kNumber); break;
                case L'p':
                    missing -= Try(p, kParamType) + Try(p, kParams);
                    break;
                default: break;
            }
        }
    }

    // Where the key first stands; null when it does not occur.
    const OLECHAR* Place(RecordKey key) const { return places_[key]; }
    // The first character of the key's plain-form value, as FindPlainValue
    // finds it; null where FindPlainValue fails.
    const OLECHAR* PlainValue(RecordKey key) const {
        return places_[key] ? PlainValueStart(places_[key], kKeyWords[key].length) : nullptr;
    }
    // The terminator.
    const OLECHAR* End() const { return end_; }

private:
    int Try(const OLECHAR* p, RecordKey key) {
        if (places_[key] || !KeyStandsAt(p, kKeyWords[key].word)) return 0;
        places_[key] = p;
        return 1;
    }

    const OLECHAR* end_;
    const OLECHAR* places_[kKeyCount];
};

// RecordText tells the keys apart by the letter after the dash.
constexpr bool LetterAfterDash(RecordKey key, OLECHAR lower, OLECHAR upper) {
    return kKeyWords[key].word[0] == L'-' &&
           (kKeyWords[key].word[1] == lower || kKeyWords[key].word[1] == upper);
}
static_assert(LetterAfterDash(kType, L't', L'T') && LetterAfterDash(kTimeStamp, L't', L'T') &&
                  LetterAfterDash(kSqn, L's', L'S') && LetterAfterDash(kDomain, L'd', L'D') &&
                  LetterAfterDash(kNumber, L'n', L'N') && LetterAfterDash(kParamType, L'p', L'P') &&
                  LetterAfterDash(kParams, L'p', L'P'),
              "RecordText dispatches on these letters");

// The limit up to which a number is read from a plain value that starts at
// p, so that it reads what a value buffer of kMaxValueLength characters
// would hold: the value ends at its first quotation mark or dash, neither
// of which continues a number, except a dash in first place, which the
// number would take for its sign.
const OLECHAR* PlainNumberLimit(const OLECHAR* p) {
    return *p == L'-' ? p : p + kMaxValueLength;
}

// Whether the length characters of word stand at p, compared one by one so
// that the text's terminator ends the compare.
bool WordStandsAt(const OLECHAR* p, const OLECHAR* word, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (p[i] != word[i]) return false;
    }
    return true;
}

// The type word of a -Type value, as FindQuotedValue and the compare with
// the three words give it: the first quotation mark within the stretch,
// white space behind it dropped, then exactly one of the words up to the
// next quotation mark or the end.
OrvElogType TypeAt(const OLECHAR* place) {
    const OLECHAR* p = FindKeyStretch(place);
    if (!p) return ElogNoType;
    ++p;
    while (orv::IsWideSpaceQuick(*p)) ++p;
    for (const TypeWord& t : kTypeWords) {
        if (WordStandsAt(p, t.word, t.length) && (p[t.length] == kQuote || !p[t.length])) {
            return t.type;
        }
    }
    return ElogNoType;
}

// The -params list in place: the characters that FindQuotedList would copy
// into a list buffer of kMaxListLength characters, from the first quotation
// mark after the key to a tab, the end, or that many characters.
struct ArgumentList {
    const OLECHAR* position;
    const OLECHAR* end;
};

ArgumentList ListAt(const OLECHAR* place, const OLECHAR* textEnd) {
    const OLECHAR* quote = place ? FindKeyStretch(place) : nullptr;
    if (!quote) return {textEnd, textEnd};
    const std::size_t rest = static_cast<std::size_t>(textEnd - quote);
    const OLECHAR* tab = std::wmemchr(quote, L'\t', rest);
    const std::size_t length = tab ? static_cast<std::size_t>(tab - quote) : rest;
    return {quote, quote + (length < kMaxListLength ? length : kMaxListLength)};
}

// One argument value of the list at its position, which is left on the next
// value's opening quotation mark: the opening mark, the value up to the
// next quotation mark, the closing mark and one separator. A list that has
// ended gives an empty value and stays at its end. Returns the length of
// the value, which is cut to its buffer.
std::size_t TakeArgumentValue(ArgumentList* list, OLECHAR* value, std::size_t capacity) {
    const OLECHAR* p = list->position;
    const OLECHAR* const end = list->end;
    if (p != end) ++p;  // the opening quotation mark, not examined
    const OLECHAR* close = std::wmemchr(p, kQuote, static_cast<std::size_t>(end - p));
    const std::size_t run = static_cast<std::size_t>((close ? close : end) - p);
    const std::size_t length = CopyText(p, run, value, capacity);
    p += run;
    if (p != end) ++p;  // the closing quotation mark
    if (p != end) ++p;  // the separator, not examined
    list->position = p;
    return length;
}

// valueText holds length characters and no null among them.
OrvElogArgument MakeArgument(OLECHAR kind, const OLECHAR* valueText, std::size_t length) {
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
            // The string SysAllocString(valueText) makes, without counting
            // its characters again. A failed allocation leaves a null BSTR,
            // the empty string.
            argument.theArg.argStr = SysAllocStringLen(valueText, static_cast<UINT>(length));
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

    const RecordText record(text);
    if (const OLECHAR* place = record.Place(kType)) pMsg->type = TypeAt(place);
    if (const OLECHAR* v = record.PlainValue(kSqn)) {
        pMsg->sequenceNumber = orv::ReadUnsignedDecimal(v, PlainNumberLimit(v));
    }
    // Signed numbers, stored bit for bit in unsigned fields.
    if (const OLECHAR* v = record.PlainValue(kDomain)) {
        pMsg->id = static_cast<ULONG>(orv::ReadSignedDecimal(v, PlainNumberLimit(v)));
    }
    if (const OLECHAR* v = record.PlainValue(kNumber)) {
        pMsg->number = static_cast<ULONG>(orv::ReadSignedDecimal(v, PlainNumberLimit(v)));
    }
    if (const OLECHAR* v = record.PlainValue(kTimeStamp)) {
        const unsigned long long seconds = orv::ReadUnsignedDecimal(v, PlainNumberLimit(v));
        const unsigned long long fileTime =
            (seconds + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond;
        pMsg->eventTime.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
        pMsg->eventTime.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    }

    const OLECHAR* kindsStart = record.PlainValue(kParamType);
    if (!kindsStart) return S_OK;
    OLECHAR kinds[kMaxParamTypeLength + 1];
    const std::size_t kindsLength = CopyRun(kindsStart, kinds, kMaxParamTypeLength + 1, EndsPlainValue);
    ULONG count = 0;
    while (count < kMaxArguments && 2 * count < kindsLength && IsArgumentKind(kinds[2 * count])) {
        ++count;
    }

    // A record whose arguments cannot be stored keeps none; the rest of it
    // stands.
    OrvTaskMem<OrvElogArgument> arguments(
        static_cast<OrvElogArgument*>(CoTaskMemAlloc(count * sizeof(OrvElogArgument))));
    if (!arguments.get()) return S_OK;

    // Without a list every argument gets an empty value text.
    ArgumentList list = ListAt(record.Place(kParams), record.End());
    OLECHAR argumentText[kMaxArgumentLength + 1];
    for (ULONG i = 0; i < count; ++i) {
        const std::size_t length = TakeArgumentValue(&list, argumentText, kMaxArgumentLength + 1);
        arguments.get()[i] = MakeArgument(kinds[2 * i], argumentText, length);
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
    while (orv::IsWideSpaceQuick(*p)) ++p;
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
    const OLECHAR* p = PlainValueStart(place, 0);
    if (!p) return EmptyValue(value, capacity);
    // Found with nothing behind it: an empty value, which converts to 0.
    CopyRun(p, value, capacity, EndsPlainValue);
    return S_OK;
}
