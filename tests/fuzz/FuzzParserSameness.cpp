// The fast record parser, reply walk and decimal conversions against the
// straightforward ones (tests/reference), on any input: the input as one
// record text (with a sample of the finder cases, FuzzSample.h), as number
// texts, as a whole reply, and as the records of a reply whose header counts
// them. Any difference in a record, a finder's value, a number, an HRESULT,
// the error text or the retrieval record is a failure, and so is anything
// left allocated.
#include "tests/reference/OrvParserComparison.h"
#include "tests/fuzz/FuzzAccessor.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzSample.h"
#include "tests/reliability/RecordChecks.h"

#include <string>
#include <vector>

namespace {

// The finder cases (finder, key, buffer size) that one input compares.
constexpr std::size_t kFinderCasesPerInput = 6;

// what and input name the check only when it fails: joining them for every
// check would copy each input a dozen times.
void CheckSame(const std::wstring& difference, const wchar_t* what, const std::wstring& input) {
    ORV_FUZZ_CHECK(difference.empty(), difference + L" -- in " + what + input);
}

std::size_t TabsIn(const std::wstring& text) {
    std::size_t tabs = 0;
    for (wchar_t c : text) {
        if (c == L'\0') break;
        if (c == L'\t') ++tabs;
    }
    return tabs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvfuzz::JoinApartment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring whole = orvfuzz::WideFromBytes(data, size);
    const std::wstring text = orvfuzz::UpToNul(whole);
    const orvcheck::LiveBlocks blocksBefore = orvcheck::LiveBlocks::Now();
    {
        orvfuzz::FuzzAccessor accessor = orvfuzz::NewAccessor();
        const std::vector<std::size_t> finderCases = orvfuzz::SampleCases(
            data, size, orv::reference::FinderCaseCount(), kFinderCasesPerInput);
        CheckSame(orv::reference::CompareRecordParse(accessor.object, text, finderCases),
                  L"record ", text);
        CheckSame(orv::reference::CompareDecimals(text), L"number ", text);
        for (const std::wstring& field : orvfuzz::SplitFields(text, L' ', 8)) {
            CheckSame(orv::reference::CompareDecimals(field), L"number ", field);
        }
        CheckSame(orv::reference::CompareReplyUnpack(whole), L"reply ", whole);
        const std::wstring counted =
            L"-NoMess,All " + std::to_wstring(TabsIn(whole)) + L",1\t" + whole;
        CheckSame(orv::reference::CompareReplyUnpack(counted), L"reply ", counted);
    }
    ORV_FUZZ_CHECK(orvcheck::LiveBlocks::Now() == blocksBefore,
                   L"strings or task memory left allocated after " + text);
    return 0;
}
