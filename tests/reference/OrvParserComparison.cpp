/*
 * Runs the component's code and the plain reference code on one input and describes the first
 * place where they part; an empty string means they agree. Record parsing passes through
 * RecordMismatch and ArgumentMismatch, then through CompareFinder for the chosen finder cases,
 * while reply unpacking reuses RecordMismatch on the records held by the enumerator. Output
 * variables start from known values, mostly a different one on each side, so that a result left
 * unwritten shows up as a difference. The checks run from the outside in: results and counts must
 * match before pointers or array elements are followed.
 */
#include "tests/reference/OrvParserComparison.h"

#include "tests/reference/OrvReferenceDecimal.h"
#include "tests/reference/OrvReferenceParser.h"
#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvElogRecords.h"
#include "eventlog/OrvDecimal.h"
#include "framework/CComObject.h"
#include "OrvHolders.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace orv::reference {

namespace {

std::wstring Number(unsigned long long n) { return std::to_wstring(n); }

// Digits come out lowest first and are put in front, so 255 gives F, then F again, and the text
// 0xFF. The loop body runs before its test, which makes zero 0x0 and not a bare prefix.
std::wstring Hex(unsigned long long n) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), L"0123456789ABCDEF"[n % 16]);
        n /= 16;
    } while (n != 0);
    return L"0x" + digits;
}

// Comparing bits tells -0.0 from 0.0, which == calls equal, and lets two identical NaNs match,
// which == never does.
ULONG BitsOf(float f) {
    ULONG bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Destroys a parsed record at the end of a scope.
class ParsedRecord {
public:
    // The seed fills every byte before the parse, so a field the parser fails to set keeps a
    // recognisable value. The parse must run before the scope ends, because the destructor hands
    // whatever the fields then hold to OrvDestroyRecord.
    explicit ParsedRecord(unsigned char seed) { std::memset(&record_, seed, sizeof record_); }
    // A copy would share the arguments pointer, and both destructors would then destroy the same
    // block.
    ParsedRecord(const ParsedRecord&) = delete;
    ParsedRecord& operator=(const ParsedRecord&) = delete;
    ~ParsedRecord() { OrvDestroyRecord(record_); }
    OrvElogMsg* get() { return &record_; }
    const OrvElogMsg& operator*() const { return record_; }

private:
    OrvElogMsg record_;
};

// The kind is compared first because it decides which union member may be read. Strings are
// compared by content, since the two sides hold separate allocations; other kinds by the bytes of
// the union.
std::wstring ArgumentMismatch(const OrvElogArgument& fast, const OrvElogArgument& reference) {
    const LONG kind = OrvArgumentKind(fast);
    if (kind != OrvArgumentKind(reference)) {
        return L"kind " + Number(ULONG(kind)) + L" against " +
               Number(ULONG(OrvArgumentKind(reference)));
    }
    if (kind == ElogStr) {
        const BSTR a = fast.theArg.argStr;
        const BSTR b = reference.theArg.argStr;
        // A null string and an empty one count as different here, although SysStringLen gives 0
        // for both.
        if (!a != !b) return a ? L"a string where the reference has null" : L"a null string";
        const UINT n = SysStringLen(a);
        // SysStringLen counts characters behind an embedded null too, so those are compared as
        // well. The test of n keeps memcmp away from two null pointers.
        if (n != SysStringLen(b) || (n && std::memcmp(a, b, n * sizeof(OLECHAR)) != 0)) {
            return L"string \"" + std::wstring(a, n) + L"\" against \"" +
                   std::wstring(b, SysStringLen(b)) + L"\"";
        }
        return L"";
    }
    // Every byte of the value, also those beyond a float or long where a
    // pointer is wider: a client may copy the union as a whole.
    if (std::memcmp(&fast.theArg, &reference.theArg, sizeof fast.theArg) != 0) {
        if (kind == ElogFloat) {
            return L"float bits " + Hex(BitsOf(fast.theArg.argFloat)) + L" against " +
                   Hex(BitsOf(reference.theArg.argFloat));
        }
        return L"value " + Number(ULONG(fast.theArg.argLong)) + L" against " +
               Number(ULONG(reference.theArg.argLong));
    }
    return L"";
}

std::wstring RecordMismatch(const OrvElogMsg& fast, const OrvElogMsg& reference) {
    // Values are widened to one unsigned type so that a single loop can compare and print them
    // all; a signed type of -1 prints as 4294967295.
    struct Field {
        const wchar_t* name;
        unsigned long long a, b;
    };
    // The argument block enters only as present or absent (1 or 0), because the addresses of two
    // separate allocations differ even when the records agree.
    const Field fields[] = {
        {L"type", ULONG(fast.type), ULONG(reference.type)},
        {L"id", fast.id, reference.id},
        {L"number", fast.number, reference.number},
        {L"noArgs", fast.noArgs, reference.noArgs},
        {L"eventTime.dwLowDateTime", fast.eventTime.dwLowDateTime,
         reference.eventTime.dwLowDateTime},
        {L"eventTime.dwHighDateTime", fast.eventTime.dwHighDateTime,
         reference.eventTime.dwHighDateTime},
        {L"sequenceNumber", fast.sequenceNumber, reference.sequenceNumber},
        {L"argument block", fast.arguments != nullptr, reference.arguments != nullptr},
    };
    for (const Field& f : fields) {
        if (f.a != f.b) {
            return std::wstring(f.name) + L" " + Number(f.a) + L" against " + Number(f.b);
        }
    }
    // The loop above has already shown that noArgs and the presence of the block agree, so the
    // index is valid for the reference too.
    for (ULONG i = 0; fast.arguments && i < fast.noArgs; ++i) {
        const std::wstring m = ArgumentMismatch(fast.arguments[i], reference.arguments[i]);
        if (!m.empty()) return L"argument " + Number(i) + L": " + m;
    }
    return L"";
}

enum class Finder { QuotedValue, PlainValue, QuotedList };

HRESULT FindWith(COrvEventLogProbe* parser, Finder finder, const OLECHAR* text, const OLECHAR* key,
                 OLECHAR* value, std::size_t capacity) {
    switch (finder) {
        case Finder::QuotedValue: return parser->FindQuotedValue(text, key, value, capacity);
        case Finder::PlainValue: return parser->FindPlainValue(text, key, value, capacity);
        default: return parser->FindQuotedList(text, key, value, capacity);
    }
}

HRESULT FindWithReference(Finder finder, const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                          std::size_t capacity) {
    switch (finder) {
        case Finder::QuotedValue: return FindQuotedValue(text, key, value, capacity);
        case Finder::PlainValue: return FindPlainValue(text, key, value, capacity);
        default: return FindQuotedList(text, key, value, capacity);
    }
}

const wchar_t* FinderName(Finder finder) {
    switch (finder) {
        case Finder::QuotedValue: return L"FindQuotedValue";
        case Finder::PlainValue: return L"FindPlainValue";
        default: return L"FindQuotedList";
    }
}

// Both finders get a buffer of their own with the same fill, and the whole buffers are compared,
// not just the text up to the terminator. The component's finder must therefore also leave the
// characters behind the terminator as the reference leaves them.
std::wstring CompareFinder(COrvEventLogProbe* parser, Finder finder, const std::wstring& text,
                           const OLECHAR* key, std::size_t capacity) {
    constexpr OLECHAR kCanary = 0x2A2A;
    // The four extra characters lie beyond the capacity told to the finder, so a write just past
    // the end changes the fill and is reported instead of corrupting the heap.
    std::vector<OLECHAR> fast(capacity + 4, kCanary);
    std::vector<OLECHAR> reference(capacity + 4, kCanary);
    const HRESULT hrFast = FindWith(parser, finder, text.c_str(), key, fast.data(), capacity);
    const HRESULT hrReference =
        FindWithReference(finder, text.c_str(), key, reference.data(), capacity);
    // Only made for a difference: building it for every case would cost
    // as much as the finders.
    const auto where = [&] {
        return std::wstring(FinderName(finder)) + L" " + key + L" capacity " + Number(capacity) +
               L": ";
    };
    if (hrFast != hrReference) {
        return where() + L"HRESULT " + Hex(ULONG(hrFast)) + L" against " + Hex(ULONG(hrReference));
    }
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (fast[i] != reference[i]) {
            return where() + L"character " + Number(i) + L" of the value is " + Hex(ULONG(fast[i])) +
                   L" against " + Hex(ULONG(reference[i]));
        }
    }
    return L"";
}

const OLECHAR* const kKeys[] = {L"-Type",      L"-SQN",       L"-Domain", L"-Number",
                                L"-TimeStamp", L"-paramType", L"-params"};
// The parser's own buffer sizes and tiny ones, where the cutting shows.
const std::size_t kCapacities[] = {1, 2, 5, 16, 255, 256};
const Finder kFinders[] = {Finder::QuotedValue, Finder::PlainValue, Finder::QuotedList};

// A new accessor with its one reference.
OrvComPtr<IOrvEventLog> NewAccessor() {
    OrvComPtr<IOrvEventLog> accessor;
    // The result of Create is not looked at here; CompareReplyUnpack tests the returned pointer
    // for null.
    COrvEventLogProbe::Create(&accessor);
    return accessor;
}

// An empty return is ambiguous by itself: isNull separates a null error text, or an accessor
// without the interface, from a text that is present but empty.
std::wstring ErrorTextOf(IUnknown* accessor, bool* isNull) {
    *isNull = true;
    OrvComPtr<IOrvHelperBase> base;
    if (FAILED(accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()))) return L"";
    OrvBstr text;
    base->GetLastErrorInfo(text.put());
    if (!text) return L"";
    *isNull = false;
    return std::wstring(text.get(), SysStringLen(text.get()));
}

// message followed by exactly one location suffix of the accessor's file.
bool IsLocatedMessage(const std::wstring& text, const std::wstring& message) {
    static const std::wstring kFile = L":OrvEventLogImpl.cpp[";
    // compare yields non-zero when text is shorter than message. Once it matches, the position
    // behind the message lies within text, so the next compare cannot throw. An empty message
    // means that text must start with the location itself.
    if (text.compare(0, message.size(), message) != 0) return false;
    std::size_t at = message.size();
    if (text.compare(at, kFile.size(), kFile) != 0) return false;
    at += kFile.size();
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') ++at;
    // At least one digit is needed, and the rest is compared to its very end:
    // "m:OrvEventLogImpl.cpp[42]; " passes for message "m", but a second location behind it does
    // not.
    return at > digits && text.compare(at, std::wstring::npos, L"]; ") == 0;
}

// message is null only together with S_OK, so it may be read only once the result is known to be a
// failure.
struct Expected {
    HRESULT hr;
    const wchar_t* message;
};

Expected ExpectedOf(ReplyOutcome outcome) {
    switch (outcome) {
        case ReplyOutcome::Unpacked: return {S_OK, nullptr};
        case ReplyOutcome::HeaderUnread: return {E_FAIL, L""};
        case ReplyOutcome::NoRoom: return {E_OUTOFMEMORY, L""};
        case ReplyOutcome::Mismatch:
            return {E_FAIL, L"UnpackEnumEvents - Mismatch in number of elements"};
        default: return {E_FAIL, L"UnpackEnumEvents - Buffer to small"};
    }
}

}  // namespace

// 7 keys, 6 capacities and 3 finders make 126 cases; adding to one of the tables changes which
// case an index stands for.
std::size_t FinderCaseCount() {
    return std::size(kKeys) * std::size(kCapacities) * std::size(kFinders);
}

std::wstring CompareRecordParse(COrvEventLogProbe* parser, const std::wstring& text) {
    std::vector<std::size_t> every(FinderCaseCount());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    return CompareRecordParse(parser, text, every);
}

std::wstring CompareRecordParse(COrvEventLogProbe* parser, const std::wstring& text,
                                const std::vector<std::size_t>& finderCases) {
    {
        // The seeds are complements of each other, so a field that only one parser writes, or that
        // neither does, differs between the two records.
        ParsedRecord fast(0xA5);
        ParsedRecord reference(0x5A);
        const HRESULT hrFast = parser->ParseElogMsg(fast.get(), text.c_str());
        // Without a qualifier the name resolves to the function in orv::reference, not to the
        // component's.
        const HRESULT hrReference = ParseElogMsg(reference.get(), text.c_str());
        if (hrFast != hrReference) {
            return L"ParseElogMsg: HRESULT " + Hex(ULONG(hrFast)) + L" against " +
                   Hex(ULONG(hrReference));
        }
        const std::wstring m = RecordMismatch(*fast, *reference);
        if (!m.empty()) return L"ParseElogMsg: " + m;
    }
    for (std::size_t c : finderCases) {
        // The index is split like a mixed-radix number with the finder running fastest. Case 40
        // gives 40 % 3 = 1, FindPlainValue; 40 / 3 = 13 and 13 % 6 = 1, capacity 2; 13 / 6 = 2,
        // the key -Domain. An index of 126 or more would read past kKeys.
        const Finder finder = kFinders[c % std::size(kFinders)];
        const std::size_t capacity = kCapacities[c / std::size(kFinders) % std::size(kCapacities)];
        const OLECHAR* const key = kKeys[c / std::size(kFinders) / std::size(kCapacities)];
        const std::wstring m = CompareFinder(parser, finder, text, key, capacity);
        if (!m.empty()) return m;
    }
    return L"";
}

std::wstring CompareDecimals(const std::wstring& text) {
    const OLECHAR* t = text.c_str();
    // The orv:: prefix selects the component's reader; the unqualified call below finds the one in
    // orv::reference. Dropping the prefix would compare the reference with itself.
    const ULONG unsignedFast = orv::ReadUnsignedDecimal(t);
    const ULONG unsignedReference = ReadUnsignedDecimal(t);
    if (unsignedFast != unsignedReference) {
        return L"ReadUnsignedDecimal " + Number(unsignedFast) + L" against " +
               Number(unsignedReference);
    }
    const LONG signedFast = orv::ReadSignedDecimal(t);
    const LONG signedReference = ReadSignedDecimal(t);
    if (signedFast != signedReference) {
        return L"ReadSignedDecimal " + Number(ULONG(signedFast)) + L" against " +
               Number(ULONG(signedReference));
    }
    // The readers bounded by a limit read what the text cut there reads.
    const std::size_t cuts[] = {0, 1, 2, 5, 9, 10, 11, 20, text.size() / 2, text.size()};
    for (std::size_t cut : cuts) {
        // For a short text, t + cut would point beyond the string and substr would throw.
        if (cut > text.size()) continue;
        const std::wstring head = text.substr(0, cut);
        const ULONG boundedUnsigned = orv::ReadUnsignedDecimal(t, t + cut);
        const ULONG headUnsigned = ReadUnsignedDecimal(head.c_str());
        const LONG boundedSigned = orv::ReadSignedDecimal(t, t + cut);
        const LONG headSigned = ReadSignedDecimal(head.c_str());
        if (boundedUnsigned != headUnsigned || boundedSigned != headSigned) {
            return L"bounded at " + Number(cut) + L": " + Number(boundedUnsigned) + L"/" +
                   Number(ULONG(boundedSigned)) + L" against " + Number(headUnsigned) + L"/" +
                   Number(ULONG(headSigned));
        }
    }
    // The start values differ, so a scan that fails without storing anything is noticed: the
    // reference stores 0 in that case, and the component has to as well.
    LONG longFast = 0x5EED, longReference = 0x7EED;
    const bool scannedFast = orv::ScanLongDecimal(t, &longFast);
    const bool scannedReference = ScanLongDecimal(t, &longReference);
    if (scannedFast != scannedReference || longFast != longReference) {
        return L"ScanLongDecimal " + Number(scannedFast) + L"/" + Number(ULONG(longFast)) +
               L" against " + Number(scannedReference) + L"/" + Number(ULONG(longReference));
    }
    float floatFast = 1.5f, floatReference = -2.5f;
    const bool floatScannedFast = orv::ScanFloatDecimal(t, &floatFast);
    const bool floatScannedReference = ScanFloatDecimal(t, &floatReference);
    // Compared by bits, so "-0" has to give negative zero (0x80000000) on both sides.
    if (floatScannedFast != floatScannedReference || BitsOf(floatFast) != BitsOf(floatReference)) {
        return L"ScanFloatDecimal " + Number(floatScannedFast) + L"/" + Hex(BitsOf(floatFast)) +
               L" against " + Number(floatScannedReference) + L"/" + Hex(BitsOf(floatReference));
    }
    return L"";
}

std::wstring CompareReplyUnpack(const std::wstring& reply) {
    // Copied by length, so that nulls inside the reply do not end it early.
    OrvBstr text = OrvBstr::Copy(reply.data(), static_cast<UINT>(reply.size()));
    // A null text means a failed allocation only when there was something to copy.
    if (!text && !reply.empty()) return L"no memory for the reply";

    ReplyRecords expected;
    const ReplyOutcome outcome = UnpackReply(text.get(), &expected);
    const Expected want = ExpectedOf(outcome);

    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    if (!accessor) return L"no accessor";
    // data only borrows the string, so it must not go through VariantClear, which would free what
    // text frees later.
    VARIANT data;
    data.vt = VT_BSTR;
    data.bstrVal = text.get();  // still owned by text
    // Non-zero values in every field make a stray write visible. They also serve as expected
    // results further down: the mark when no record arrives, and the cursor in every case.
    const OrvRetrievalParams before = {0xDEADBEEFu, {{1u, 2u, 3u, 4u}}, 0x5EED, 0x7777};
    OrvRetrievalParams after = before;
    IEnumEvents* raw = nullptr;
    const HRESULT hr = accessor->UnpackEnumEvents(&data, &after, &raw);
    // Held before the first check, so that the early returns below do not leave the raw pointer
    // behind.
    OrvComPtr<IEnumEvents> enumerator = OrvComPtr<IEnumEvents>::Attach(raw);

    if (hr != want.hr) {
        return L"UnpackEnumEvents: HRESULT " + Hex(ULONG(hr)) + L" against " + Hex(ULONG(want.hr));
    }
    bool errorIsNull = false;
    const std::wstring error = ErrorTextOf(accessor.get(), &errorIsNull);
    // A failure must hand out no enumerator, leave the retrieval record byte for byte as it was,
    // and set an error text made of the expected message and one location.
    if (FAILED(hr)) {
        if (enumerator) return L"UnpackEnumEvents: a failure handed out an enumerator";
        if (std::memcmp(&after, &before, sizeof after) != 0) {
            return L"UnpackEnumEvents: a failure changed the retrieval record";
        }
        if (errorIsNull || !IsLocatedMessage(error, want.message)) {
            return L"UnpackEnumEvents: error text \"" + error + L"\" where the message is \"" +
                   want.message + L"\"";
        }
        return L"";
    }
    if (!errorIsNull) return L"UnpackEnumEvents: a success wrote the error text " + error;
    if (!enumerator) return L"UnpackEnumEvents: no enumerator";
    const ULONG count = expected.count;
    // The mark moves to the sequence number of the last record: records 7, 8 and 9 give 9, while
    // an empty reply keeps the mark passed in.
    const ULONG mark = count > 0 ? expected.records[count - 1].sequenceNumber : before.mark;
    // The cursor must come back unchanged. The message does not print it, so if both printed
    // triples are alike, the cursor is what differs.
    if (after.mark != mark || after.noOfElts != LONG(count) || after.bLast != expected.last ||
        std::memcmp(&after.cursor, &before.cursor, sizeof after.cursor) != 0) {
        return L"UnpackEnumEvents: retrieval record {" + Number(after.mark) + L", " +
               Number(ULONG(after.noOfElts)) + L", " + Number(ULONG(after.bLast)) +
               L"} against {" + Number(mark) + L", " + Number(count) + L", " +
               Number(ULONG(expected.last)) + L"}";
    }
    OrvComPtr<IOrvEnumInternal> internal;
    if (FAILED(enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) {
        return L"UnpackEnumEvents: no IOrvEnumInternal";
    }
    ULONG held = 0;
    OrvElogMsg* records = nullptr;
    // The records are read in place while internal is still held, and nothing here frees them.
    internal->GetElems(&held, &records);
    // This has to come before the loop, which indexes both arrays up to count.
    if (held != count) {
        return L"UnpackEnumEvents: " + Number(held) + L" records against " + Number(count);
    }
    for (ULONG i = 0; i < count; ++i) {
        const std::wstring m = RecordMismatch(records[i], expected.records[i]);
        if (!m.empty()) return L"UnpackEnumEvents: record " + Number(i) + L": " + m;
    }
    return L"";
}

std::string Printable(const std::wstring& text, std::size_t maxChars) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxChars; ++i) {
        // Where wchar_t is signed, a negative character would extend to the full width of long;
        // the mask keeps at most eight hex digits, so the escape takes 13 bytes with its
        // terminator and fits the buffer.
        const unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFFFFFFul;
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\x{%lX}", c);
            out += buffer;
        }
    }
    // maxChars counts characters of the input, so escapes can make the output longer than that;
    // the dots appear only when input was left out.
    if (text.size() > maxChars) out += "...";
    return out;
}

}  // namespace orv::reference
