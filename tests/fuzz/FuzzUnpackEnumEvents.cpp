// UnpackEnumEvents on any reply text, and through it the record parser and
// its key finders.
//
// A reply that unpacks must give an enumerator of whole records, one per
// tab-ended record text and each equal to what the parser makes of that
// text on its own, and must move the caller's retrieval record on. A reply
// that does not unpack must give a null enumerator, leave the retrieval
// record as it was, and leave one of the unpacker's own messages. Either way
// nothing may stay allocated once the caller has let go.
#include "enum/OrvElogRecords.h"
#include "tests/fuzz/FuzzAccessor.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/reliability/RecordChecks.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecordTextCapacity = 3000;  // characters with the terminator

// What the text says, read without the unpacker: the record texts (each
// ended by a tab, after the header's tab) and the tail after the last tab,
// all up to the text's first NUL, which ends it for the unpacker too.
struct ReplyShape {
    std::wstring header;
    std::vector<std::wstring> records;
    std::wstring tail;
    bool hasTab = false;
};

ReplyShape ShapeOf(const std::wstring& whole) {
    const std::wstring text = orvfuzz::UpToNul(whole);
    ReplyShape shape;
    const std::size_t headerEnd = text.find(L'\t');
    if (headerEnd == std::wstring::npos) {
        shape.header = text;
        return shape;
    }
    shape.hasTab = true;
    shape.header = text.substr(0, headerEnd);
    std::size_t start = headerEnd + 1;
    for (std::size_t tab; (tab = text.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
        shape.records.push_back(text.substr(start, tab - start));
    }
    shape.tail = text.substr(start);
    return shape;
}

bool IsAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Whether the header is certainly readable: the keyword, ASCII white space,
// unsigned ASCII digits, a comma, ASCII white space and an ASCII number.
// (Other white space and other digits may be readable too; they are left to
// the unit tests of the scanner.)
bool PlainHeaderReads(const std::wstring& header) {
    static const std::wstring kKeyword = L"-NoMess,All";
    if (header.compare(0, kKeyword.size(), kKeyword) != 0) return false;
    std::size_t i = kKeyword.size();
    while (i < header.size() && IsAsciiSpace(header[i])) ++i;
    if (i >= header.size() || !IsAsciiDigit(header[i])) return false;
    while (i < header.size() && IsAsciiDigit(header[i])) ++i;
    if (i >= header.size() || header[i] != L',') return false;
    ++i;
    while (i < header.size() && IsAsciiSpace(header[i])) ++i;
    if (i < header.size() && (header[i] == L'+' || header[i] == L'-')) ++i;
    return i < header.size() && IsAsciiDigit(header[i]);
}

bool LongestTextReaches(const ReplyShape& shape, std::size_t limit) {
    for (const std::wstring& r : shape.records) {
        if (r.size() >= limit) return true;
    }
    return shape.tail.size() >= limit;
}

bool SameRetrievalRecord(const OrvRetrievalParams& a, const OrvRetrievalParams& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckSuccess(orvfuzz::FuzzAccessor& accessor, IEnumEvents* enumerator,
                  const OrvRetrievalParams& before, const OrvRetrievalParams& after,
                  const ReplyShape& shape, const std::wstring& text) {
    ORV_FUZZ_CHECK(enumerator != nullptr, text);
    // A reply without any tab holds no record (the component's choice), so
    // only a header announcing none can unpack.
    ORV_FUZZ_CHECK(shape.hasTab || after.noOfElts == 0, L"records without a tab: " + text);
    ORV_FUZZ_CHECK(!LongestTextReaches(shape, kRecordTextCapacity),
                   L"a record text of 3000 characters unpacked: " + text);
    const ULONG count = static_cast<ULONG>(shape.records.size());
    ORV_FUZZ_CHECK(after.noOfElts == static_cast<LONG>(count),
                   L"noOfElts is not the number of record texts: " + text);
    ORV_FUZZ_CHECK(std::memcmp(&after.cursor, &before.cursor, sizeof after.cursor) == 0,
                   L"the cursor was written: " + text);

    const std::wstring fault = orvcheck::EnumeratorFault(enumerator, count);
    ORV_FUZZ_CHECK(fault.empty(), fault + L" in " + text);

    OrvComPtr<IOrvEnumInternal> internal;
    enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void());
    ULONG held = 0;
    OrvElogMsg* records = nullptr;
    internal->GetElems(&held, &records);
    ORV_FUZZ_CHECK(after.mark == (count > 0 ? records[count - 1].sequenceNumber : before.mark),
                   L"mark is not the last record's sequence number: " + text);

    // Each record is what the parser makes of its text alone.
    for (ULONG i = 0; i < count; ++i) {
        OrvElogMsg alone = {};
        ORV_FUZZ_CHECK(accessor.object->ParseElogMsg(&alone, shape.records[i].c_str()) == S_OK,
                       shape.records[i]);
        const std::wstring difference = orvcheck::RecordDifference(records[i], alone);
        OrvDestroyRecord(alone);
        ORV_FUZZ_CHECK(difference.empty(),
                       L"record " + std::to_wstring(i) + L" differs from its text parsed alone: " +
                           difference + L" in " + text);
    }

    bool errorIsNull = false;
    orvcheck::ErrorTextOf(accessor.eventLog.get(), &errorIsNull);
    ORV_FUZZ_CHECK(errorIsNull, L"a success wrote the error text: " + text);
}

void CheckFailure(orvfuzz::FuzzAccessor& accessor, HRESULT hr, IEnumEvents* enumerator,
                  const OrvRetrievalParams& before, const OrvRetrievalParams& after,
                  const ReplyShape& shape, const std::wstring& text) {
    ORV_FUZZ_CHECK(enumerator == nullptr, L"a failure handed out an enumerator: " + text);
    ORV_FUZZ_CHECK(SameRetrievalRecord(before, after),
                   L"a failure changed the retrieval record: " + text);
    const std::wstring error = orvcheck::ErrorTextOf(accessor.eventLog.get());
    if (hr == E_OUTOFMEMORY) {
        ORV_FUZZ_CHECK(orvcheck::IsLocatedErrorText(error, L"", 1), error);
        return;
    }
    ORV_FUZZ_CHECK(hr == E_FAIL, L"undocumented HRESULT " + std::to_wstring(hr) + L": " + text);
    if (orvcheck::IsLocatedErrorText(error, L"", 1)) {
        // The header did not read.
        ORV_FUZZ_CHECK(!PlainHeaderReads(shape.header), L"a plain header was refused: " + text);
    } else if (orvcheck::IsLocatedErrorText(error, L"UnpackEnumEvents - Buffer to small", 1)) {
        ORV_FUZZ_CHECK(LongestTextReaches(shape, kRecordTextCapacity),
                       L"\"Buffer to small\" without a long text: " + text);
    } else {
        ORV_FUZZ_CHECK(
            orvcheck::IsLocatedErrorText(error, L"UnpackEnumEvents - Mismatch in number of elements", 1),
            L"unexpected error text " + error + L" for " + text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::JoinApartment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = orvfuzz::WideFromBytes(data, size);
    const orvcheck::LiveBlocks blocksBefore = orvcheck::LiveBlocks::Now();
    {
        orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
        OrvVariant reply;
        reply.get()->vt = VT_BSTR;
        reply.get()->bstrVal = orvfuzz::AllocBstr(text);

        const OrvRetrievalParams before = {0xDEADBEEFu, {{1u, 2u, 3u, 4u}}, 0x5EED, 0x7777};
        OrvRetrievalParams after = before;
        IEnumEvents* enumerator = reinterpret_cast<IEnumEvents*>(&after);  // must be overwritten
        const HRESULT hr = accessor.eventLog->UnpackEnumEvents(reply.get(), &after, &enumerator);
        OrvComPtr<IEnumEvents> owned = OrvComPtr<IEnumEvents>::Attach(
            enumerator == reinterpret_cast<IEnumEvents*>(&after) ? nullptr : enumerator);
        ORV_FUZZ_CHECK(enumerator != reinterpret_cast<IEnumEvents*>(&after),
                       L"the enumerator pointer was not written: " + text);
        ORV_FUZZ_CHECK(reply.get()->vt == VT_BSTR, L"the reply was changed");

        const ReplyShape shape = ShapeOf(text);
        if (SUCCEEDED(hr)) {
            ORV_FUZZ_CHECK(hr == S_OK, L"success other than S_OK: " + text);
            CheckSuccess(accessor, enumerator, before, after, shape, text);
        } else {
            CheckFailure(accessor, hr, enumerator, before, after, shape, text);
        }
    }
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + text);
    return 0;
}
