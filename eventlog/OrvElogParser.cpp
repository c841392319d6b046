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
#include "eventlog/OrvLostArguments.h"
#include "eventlog/OrvRecordBatch.h"
#include "eventlog/OrvValueScan.h"
#include "eventlog/OrvWideText.h"
#include "OrvHolders.h"

#include <cstdint>
#include <cstring>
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
constexpr TypeWord kTypeWords[] = {
    {L"Error", 5, ElogError},
    {L"Warning", 7, ElogWarning},
    {L"State Change", 12, ElogStateChange},
};

constexpr std::size_t TextLength(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}
constexpr bool TypeWordsAreSound() {
    for (const TypeWord& t : kTypeWords) {
        if (TextLength(t.word) != t.length) return false;
    }
    return true;
}
static_assert(TypeWordsAreSound(), "each type word's length is its own");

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

// The keys of a record text, in the order in which ParseElogMsg reads them,
// each also in lower case for RecordKeyAt.
enum RecordKey { kType, kSqn, kDomain, kNumber, kTimeStamp, kParamType, kParams, kKeyCount };
struct KeyWord {
    const OLECHAR* word;
    const OLECHAR* lower;
    std::size_t length;
};
constexpr KeyWord kKeyWords[kKeyCount] = {
    {L"-Type", L"-type", 5},
    {L"-SQN", L"-sqn", 4},
    {L"-Domain", L"-domain", 7},
    {L"-Number", L"-number", 7},
    {L"-TimeStamp", L"-timestamp", 10},
    {L"-paramType", L"-paramtype", 10},
    {L"-params", L"-params", 7},
};

// Whether the record key stands at the dash at p. Every character of a key
// after its dash is a letter, and a character c matches the lower-case
// letter l, in either case, exactly when c with bit 5 set is l. The text's
// terminator ends the compare.
inline bool RecordKeyAt(const OLECHAR* p, const KeyWord& key) {
    for (std::size_t i = 1; i < key.length; ++i) {
        if ((static_cast<ULONG>(p[i]) | 0x20u) != static_cast<ULONG>(key.lower[i])) return false;
    }
    return true;
}

// The first dash at or after p; null when the text ends before one. The
// distances are short, since the pass goes on behind each plain value,
// where the next key's dash usually stands: a loop of our own beats the
// call of a library search here.
inline const OLECHAR* NextDash(const OLECHAR* p) {
    for (; *p != L'-'; ++p) {
        if (!*p) return nullptr;
    }
    return p;
}

// Every plain-form key, and only these, take their value with
// PlainValueStart and PlainRunEnd.
constexpr bool IsPlainKey(RecordKey key) { return key != kType && key != kParams; }

// The end of the plain value that starts at v, as FindPlainValue copies it
// into a buffer of kMaxValueLength characters: the first quotation mark,
// dash or terminator, or the character after the last one that fits.
const OLECHAR* PlainRunEnd(const OLECHAR* v) {
    const OLECHAR* p = v;
    for (std::size_t n = 0; n < kMaxValueLength; ++n, ++p) {
        // Above the dash there is neither it, a quotation mark nor the
        // terminator: every digit, for one.
        if (*p <= L'-' && (!*p || EndsPlainValue(*p))) break;
    }
    return p;
}

// One record text read in one pass: where each key first stands, and for
// the plain-form keys their values. Every key begins with a dash, so only
// the dashes are candidate places, and the letter after the dash tells
// which keys can stand there. Once a plain-form key is found, the pass goes
// on behind its value where it can: the key's letters, the white space
// after it and a plain value hold no dash.
class RecordText {
public:
    // The characters of a plain-form value, first to last (exclusive), as a
    // value buffer of kMaxValueLength characters would hold them.
    struct Run {
        const OLECHAR* first;
        const OLECHAR* last;
    };

    explicit RecordText(const OLECHAR* text) {
        for (const OLECHAR*& place : places_) place = nullptr;
        for (Run& run : runs_) run = {nullptr, nullptr};
        int missing = kKeyCount;
        for (const OLECHAR* p = text; missing > 0 && (p = NextDash(p)) != nullptr;) {
            const RecordKey key = NewKeyAt(p);
            if (key == kKeyCount) {
                ++p;
                continue;
            }
            places_[key] = p;
            --missing;
            // The key's own letters hold no dash. When the word is the key
            // alone, the white space behind it and a plain value hold none
            // either.
            const std::size_t length = kKeyWords[key].length;
            const OLECHAR* v = IsPlainKey(key) ? PlainValueStart(p, length) : nullptr;
            if (v) runs_[key] = {v, PlainRunEnd(v)};
            const bool wordIsKey = !p[length] || orv::IsWideSpaceQuick(p[length]);
            p = v && wordIsKey ? runs_[key].last : p + length;
        }
    }

    // Where the key first stands; null when it does not occur.
    const OLECHAR* Place(RecordKey key) const { return places_[key]; }
    // The value of a plain-form key; first is null where FindPlainValue
    // fails.
    const Run& PlainValue(RecordKey key) const { return runs_[key]; }

private:
    // The key that stands at the dash at p and was not found before, or
    // kKeyCount. No two keys can stand at one place: those that share the
    // letter after the dash differ further on.
    RecordKey NewKeyAt(const OLECHAR* p) const {
        switch (AsciiLower(p[1])) {
            case L't': return Either(p, kType, kTimeStamp);
            case L's': return Either(p, kSqn, kSqn);
            case L'd': return Either(p, kDomain, kDomain);
            case L'n': return Either(p, kNumber, kNumber);
            case L'p': return Either(p, kParamType, kParams);
            default: return kKeyCount;
        }
    }
    RecordKey Either(const OLECHAR* p, RecordKey a, RecordKey b) const {
        if (!places_[a] && RecordKeyAt(p, kKeyWords[a])) return a;
        if (!places_[b] && RecordKeyAt(p, kKeyWords[b])) return b;
        return kKeyCount;
    }

    const OLECHAR* places_[kKeyCount];
    Run runs_[kKeyCount];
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

constexpr bool IsLowerOf(const KeyWord& key) {
    if (key.word[0] != L'-' || key.lower[0] != L'-' || key.word[key.length] ||
        key.lower[key.length]) {
        return false;
    }
    for (std::size_t i = 1; i < key.length; ++i) {
        const OLECHAR c = key.word[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!letter || (c | 0x20) != key.lower[i]) return false;
    }
    return true;
}
constexpr bool KeyWordsAreSound() {
    for (const KeyWord& key : kKeyWords) {
        if (!IsLowerOf(key)) return false;
    }
    return true;
}
static_assert(KeyWordsAreSound(),
              "each key is a dash and letters, with its lower form and its length");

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
// mark after the key up to a tab, the end of the text, or that many
// characters. The list is walked in place; its end is recognised when it
// is reached, so that the part behind the last argument is never read.
class ArgumentList {
public:
    explicit ArgumentList(const OLECHAR* place) {
        static const OLECHAR kEmpty[] = L"";
        const OLECHAR* quote = place ? FindKeyStretch(place) : nullptr;
        list_ = quote ? quote : kEmpty;
    }

    // The next argument value: the opening quotation mark, the value up to
    // the next quotation mark, the closing mark and one separator, which
    // leaves the list on the next value's opening mark. A list that has
    // ended gives an empty value and stays at its end. The value is cut to
    // capacity - 1 characters; returns its length.
    std::size_t TakeValue(OLECHAR* value, std::size_t capacity) {
        std::size_t i = at_;
        if (!AtEnd(i)) ++i;  // the opening quotation mark, not examined
        std::size_t length = 0;
        for (; i < kMaxListLength; ++i) {
            // Above the quotation mark there is neither it, a tab nor the
            // terminator: nearly every character of a value.
            const OLECHAR c = list_[i];
            if (c <= kQuote && (c == kQuote || !c || c == L'\t')) break;
            if (length + 1 < capacity) value[length++] = c;
        }
        value[length] = 0;
        if (!AtEnd(i)) ++i;  // the closing quotation mark
        if (!AtEnd(i)) ++i;  // the separator, not examined
        at_ = i;
        return length;
    }

private:
    bool AtEnd(std::size_t i) const {
        return i == kMaxListLength || !list_[i] || list_[i] == L'\t';
    }

    const OLECHAR* list_;  // its opening quotation mark
    std::size_t at_ = 0;
};

// valueText holds length characters and no null among them; makeString
// makes the BSTR of a string argument from them.
template <class MakeString>
OrvElogArgument MakeArgumentWith(OLECHAR kind, const OLECHAR* valueText, std::size_t length,
                                 MakeString makeString) {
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
            argument.theArg.argStr = makeString(valueText, length);
            break;
    }
    return argument;
}

OrvElogArgument MakeArgument(OLECHAR kind, const OLECHAR* valueText, std::size_t length) {
    return MakeArgumentWith(kind, valueText, length, [](const OLECHAR* text, std::size_t n) {
        // The string SysAllocString(text) makes, without counting its
        // characters again. A failed allocation leaves a null BSTR, which
        // marks the string as lost (see OrvLostArguments.h).
        return SysAllocStringLen(text, static_cast<UINT>(n));
    });
}

bool IsArgumentKind(OLECHAR c) { return c == L'F' || c == L'L' || c == L'S'; }

// The number of arguments that a -paramType value names: what a buffer of
// kMaxParamTypeLength characters holds of it, read as kinds at every second
// place, up to the first that is no kind and at most kMaxArguments.
ULONG CountKinds(const OLECHAR* first, const OLECHAR* last) {
    const std::size_t valueLength = static_cast<std::size_t>(last - first);
    const std::size_t kindsLength =
        valueLength < kMaxParamTypeLength ? valueLength : kMaxParamTypeLength;
    ULONG count = 0;
    while (count < kMaxArguments && 2 * count < kindsLength && IsArgumentKind(first[2 * count])) {
        ++count;
    }
    return count;
}

// Gives the record an array of count arguments, argument i made by
// make(i). A record whose array cannot be had is marked as having lost its
// arguments; the rest of it stands.
template <class MakeArgumentAt>
void StoreArguments(OrvElogMsg* msg, ULONG count, MakeArgumentAt make) {
    OrvTaskMem<OrvElogArgument> arguments(
        static_cast<OrvElogArgument*>(CoTaskMemAlloc(count * sizeof(OrvElogArgument))));
    if (!arguments.get()) {
        if (count > 0) OrvMarkArgumentsLost(msg, count);
        return;
    }
    for (ULONG i = 0; i < count; ++i) arguments.get()[i] = make(i);
    msg->noArgs = count;
    msg->arguments = arguments.release();
}

void SetEmptyRecord(OrvElogMsg* msg) {
    msg->type = ElogNoType;
    msg->id = 0xFFFFFFFFu;
    msg->number = 0;
    msg->noArgs = 0;
    msg->eventTime.dwLowDateTime = 0;
    msg->eventTime.dwHighDateTime = 0;
    msg->sequenceNumber = 1;
    msg->arguments = nullptr;
}

void SetEventTime(OrvElogMsg* msg, unsigned long long seconds) {
    const unsigned long long fileTime =
        (seconds + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond;
    msg->eventTime.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    msg->eventTime.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
}

// Whether the literal stands at p, which then moves past it; end is the
// text's terminator, so that the compare, done a block at a time, reads
// nothing beyond it.
template <std::size_t N>
inline bool TakeLiteral(const OLECHAR*& p, const OLECHAR* end, const OLECHAR (&literal)[N]) {
    constexpr std::size_t length = N - 1;
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (std::memcmp(p, literal, length * sizeof(OLECHAR)) != 0) return false;
    p += length;
    return true;
}

// The 1 to kMaxWellFormedDigits ASCII digits at p, read into *number as
// ReadWideNumber reads them; returns their end, or null when there are
// none or more.
constexpr std::ptrdiff_t kMaxWellFormedDigits = 10;
inline const OLECHAR* TakeDigits(const OLECHAR* p, orv::decimal_detail::WideNumber* number) {
    const OLECHAR* const first = p;
    // Nine digits always fit 32 bits, whose arithmetic a 32-bit x86 does in
    // one instruction where 64 bits take three; only a tenth needs the
    // wider sum, and an eleventh is refused.
    ULONG head = 0;
    for (; p - first < 9 && orv::IsDecimalDigit(*p); ++p) {
        head = head * 10u + static_cast<ULONG>(*p - L'0');
    }
    if (p == first) return nullptr;
    unsigned long long magnitude = head;
    if (orv::IsDecimalDigit(*p)) {
        magnitude = magnitude * 10u + static_cast<ULONG>(*p - L'0');
        if (orv::IsDecimalDigit(*++p)) return nullptr;
    }
    static_assert(kMaxWellFormedDigits == 10, "nine digits in 32 bits, then one more");
    const unsigned long long beyond = orv::decimal_detail::kBeyond32Bits;
    number->magnitude = magnitude > beyond ? beyond : magnitude;
    return p;
}

}  // namespace

HRESULT COrvEventLog::ParseElogMsg(OrvElogMsg* pMsg, const OLECHAR* text) {
    if (!pMsg) return E_POINTER;
    if (!text) text = L"";

    SetEmptyRecord(pMsg);

    const RecordText record(text);
    if (const OLECHAR* place = record.Place(kType)) pMsg->type = TypeAt(place);
    if (const RecordText::Run& v = record.PlainValue(kSqn); v.first) {
        pMsg->sequenceNumber = orv::ReadUnsignedDecimal(v.first, v.last);
    }
    // Signed numbers, stored bit for bit in unsigned fields.
    if (const RecordText::Run& v = record.PlainValue(kDomain); v.first) {
        pMsg->id = static_cast<ULONG>(orv::ReadSignedDecimal(v.first, v.last));
    }
    if (const RecordText::Run& v = record.PlainValue(kNumber); v.first) {
        pMsg->number = static_cast<ULONG>(orv::ReadSignedDecimal(v.first, v.last));
    }
    if (const RecordText::Run& v = record.PlainValue(kTimeStamp); v.first) {
        SetEventTime(pMsg, orv::ReadUnsignedDecimal(v.first, v.last));
    }

    const RecordText::Run& kinds = record.PlainValue(kParamType);
    if (!kinds.first) return S_OK;
    const ULONG count = CountKinds(kinds.first, kinds.last);

    // Without a list every argument gets an empty value text.
    ArgumentList list(record.Place(kParams));
    OLECHAR argumentText[kMaxArgumentLength + 1];
    StoreArguments(pMsg, count, [&](ULONG i) {
        const std::size_t length = list.TakeValue(argumentText, kMaxArgumentLength + 1);
        return MakeArgument(kinds.first[2 * i], argumentText, length);
    });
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

// A record as the controller writes it, read where it stands in a reply:
//   -Type "<type word>" -SQN <digits> -Domain <digits> -Number <digits>
//   -TimeStamp <digits>
// on one line, optionally followed by
//    -paramType <kind>[ <kind>]... -params "<value>"[ "<value>"]...
// with one to kMaxArguments kinds, one value per kind, and then the tab that
// ends the record. In such a record each key first stands where the form
// puts it, each plain value runs to the next key's dash or the record's
// end, and the list is too short for any limit: ParseElogMsg of the record
// text would take every field from exactly the characters that this one
// pass reads, with the same conversions. Returns the record's tab with the
// fields of *msg filled in and its arguments pending at their place in the
// text (StoreWellFormedArguments makes them), their room added to *need;
// null, with nothing written, for any other text, which then goes the
// general way. end is the terminator of the whole text.
const OLECHAR* COrvEventLog::ParseWellFormedRecord(OrvElogMsg* msg, const OLECHAR* text,
                                                   const OLECHAR* end, OrvRecordStore::Size* need,
                                                   OrvValueLengths* lengthsKept) {
    const OLECHAR* p = text;
    if (!TakeLiteral(p, end, L"-Type \"")) return nullptr;
    // The three words of kTypeWords, told apart by their first letter and
    // compared with the key that follows in one block (a loop over the
    // table made the whole unpacking about four per cent slower).
    OrvElogType type;
    bool typed;
    switch (*p) {
        case L'E':
            type = ElogError;
            typed = TakeLiteral(p, end, L"Error\" -SQN ");
            break;
        case L'W':
            type = ElogWarning;
            typed = TakeLiteral(p, end, L"Warning\" -SQN ");
            break;
        case L'S':
            type = ElogStateChange;
            typed = TakeLiteral(p, end, L"State Change\" -SQN ");
            break;
        default:
            return nullptr;
    }
    if (!typed) return nullptr;
    orv::decimal_detail::WideNumber sqn, domain, number, timeStamp;
    if (!(p = TakeDigits(p, &sqn)) || !TakeLiteral(p, end, L" -Domain ") ||
        !(p = TakeDigits(p, &domain)) || !TakeLiteral(p, end, L" -Number ") ||
        !(p = TakeDigits(p, &number)) || !TakeLiteral(p, end, L" -TimeStamp ") ||
        !(p = TakeDigits(p, &timeStamp))) {
        return nullptr;
    }

    const OLECHAR* kinds = nullptr;
    const OLECHAR* values[kMaxArguments];
    std::size_t lengths[kMaxArguments];
    ULONG count = 0;
    if (*p != L'\t') {
        if (!TakeLiteral(p, end, L" -paramType ")) return nullptr;
        kinds = p;
        // Kinds and single spaces, up to the space before "-params".
        for (;;) {
            if (count == kMaxArguments || !IsArgumentKind(*p)) return nullptr;
            ++count;
            if (*++p != L' ') return nullptr;
            if (p[1] == L'-') break;
            ++p;
        }
        // The value of -paramType runs up to the dash of "-params": count
        // kinds at every second place, 2 * count characters, fewer than a
        // buffer holds, so CountKinds of it is count.
        const OLECHAR* const list = p + 9;  // its opening quotation mark
        if (!TakeLiteral(p, end, L" -params \"")) return nullptr;
        for (ULONG i = 0;; ++i) {
            values[i] = p;
            p = orv::FindQuotedValueEnd(p, end);
            if (*p != kQuote) return nullptr;
            lengths[i] = static_cast<std::size_t>(p - values[i]);
            ++p;
            if (i + 1 == count) break;
            if (p[0] != L' ' || p[1] != kQuote) return nullptr;
            p += 2;
        }
        if (*p != L'\t' || static_cast<std::size_t>(p - list) >= kMaxListLength) return nullptr;
    }
    const OLECHAR* const tab = p;

    SetEmptyRecord(msg);
    msg->type = type;
    msg->sequenceNumber = orv::UnsignedFromNumber(sqn);
    // Signed numbers, stored bit for bit in unsigned fields.
    msg->id = static_cast<ULONG>(orv::SignedFromNumber(domain));
    msg->number = static_cast<ULONG>(orv::SignedFromNumber(number));
    SetEventTime(msg, orv::UnsignedFromNumber(timeStamp));
    if (!kinds) return tab;
    need->AddArguments(count);
    for (ULONG i = 0; i < count; ++i) {
        if (kinds[2 * i] == L'S') need->AddString(lengths[i]);
    }
    lengthsKept->Keep(lengths, count);
    OrvRecordBatch::MarkPending(msg, count, values[0]);
    return tab;
}

// The arguments of a record that ParseWellFormedRecord left pending at
// values, the first of them, made in the store. The form is known to hold:
// the kinds stand before the list, "<kind> " each, then "-params \"", and
// each value is followed by its closing quotation mark and, but for the
// last, a space and the next one's opening mark.
void COrvEventLog::StoreWellFormedArguments(OrvElogMsg* msg, const OLECHAR* values,
                                            const OLECHAR* end, OrvRecordStore& store,
                                            OrvValueLengths& lengths) {
    const ULONG count = msg->noArgs;
    const OLECHAR* const kinds = values - 9 - 2 * count;
    const std::uint8_t* const kept = lengths.Next(count);
    OrvElogArgument* const arguments = store.TakeArguments(count);
    const OLECHAR* value = values;
    for (ULONG i = 0; i < count; ++i) {
        const OLECHAR* const quote = kept ? value + kept[i] : orv::FindQuotedValueEnd(value, end);
        // The closing quotation mark ends a number as the terminator of a
        // copy would.
        arguments[i] = MakeArgumentWith(
            kinds[2 * i], value, static_cast<std::size_t>(quote - value),
            [&store](const OLECHAR* text, std::size_t n) { return store.TakeString(text, n); });
        value = quote + 3;
    }
    msg->arguments = arguments;
}
