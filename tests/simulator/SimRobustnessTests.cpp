// Hostile input and scarce memory: the request reader takes any text, the
// generated series only ever make valid records, and a helper that cannot
// allocate fails cleanly without leaking.
#include "platform/OrvPlatform.h"
#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimRequest.h"
#include "SimTestSupport.h"

#include <random>

namespace {

using namespace simtest;

// Starts from three requests that are valid as they stand and damages them by a few characters,
// which reaches deeper into the reader than purely random text would. Whatever comes in, the
// result must be either S_OK with no reason or E_INVALIDARG with a short one.
TEST(SimRobustness, TheRequestReaderTakesAnyText) {
    const std::wstring seeds[][4] = {
        {L"GET", L"/c1/EVENTLOGS/1", L"Log", L"-GTSeqNo 13 -MaxNoMess -1 -Mode LIFO"},
        {L"SET", L"/c1/EVENTLOGS", L"ClearLog", L""},
        {L"GET", L"//EVENTLOGS/x", L"BufSize", L" "},
    };
    const wchar_t alphabet[] = L"-/ \t\"0123456789GETSLIFOModeMaxNoMessEVENTLOGS\x00\xFFFF\x1";
    // A fixed seed gives the same 20000 rounds on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::wstring fields[4];
        for (int p = 0; p < 4; ++p) fields[p] = seeds[round % 3][p];
        // Zero to five edits. About one round in six stays unedited, some 3300 of the 20000, which
        // is why more than 100 accepted requests can be demanded at the end.
        for (int edits = random() % 6; edits > 0; --edits) {
            std::wstring& part = fields[random() % 4];
            // The position may equal the length, so an insert can append. Erase and replace have
            // no character there and skip the edit, which also covers an empty field.
            const std::size_t at = part.empty() ? 0 : random() % (part.size() + 1);
            // The array size less one leaves out only the closing NUL. The NUL inside the alphabet
            // stays in play, whereas a length taken with wcslen would stop there and lose the
            // characters after it.
            const wchar_t c = alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
            switch (random() % 3) {
                case 0: part.insert(part.begin() + at, c); break;
                case 1: if (at < part.size()) part.erase(at, 1); break;
                default: if (at < part.size()) part[at] = c; break;
            }
        }
        orvsim::Request request;
        std::wstring why;
        const HRESULT hr = orvsim::ParseRequest(fields[0], fields[1], fields[2], fields[3], &request, &why);
        if (hr == S_OK) {
            ++accepted;
            EXPECT_TRUE(why.empty());
        } else {
            ASSERT_EQ(E_INVALIDARG, hr);
            // rfind with position 0 looks only at the start of the text, so 0 means that the
            // reason begins with the prefix.
            ASSERT_EQ(0u, why.rfind(L"OrvControllerSim: ", 0));
            ASSERT_LT(why.size(), 600u);  // hostile text is quoted cut short
        }
    }
    EXPECT_GT(accepted, 100);
}

TEST(SimRobustness, EveryGeneratedEventIsAValidRecord) {
    const ULONG seeds[] = {0, 1, orvsim::SeedOf(L"1"), orvsim::SeedOf(L"Main"), 0xFFFFFFFFu};
    for (ULONG seed : seeds) {
        for (ULONG index = 0; index < 5000; ++index) {
            const orvsim::Event event = orvsim::MakeEvent(seed, index, 4294967295u);
            std::wstring why;
            ASSERT_EQ(S_OK, orvsim::CheckEvent(event, &why)) << Narrow(why);
            // The largest sequence number has ten digits, the most a ULONG can take, so the length
            // is checked with that field at its widest.
            ASSERT_LE(orvsim::FormatRecord(event, 4294967295u).size(), orvsim::kMaxRecordChars);
        }
    }
}

// Gives the test a suite name of its own on top of the SimulatorTest fixture.
class SimScarceMemory : public SimulatorTest {};

TEST_F(SimScarceMemory, EveryAllocationThatFailsFailsTheCallCleanly) {
    if (!orv::platform::AllocationFaultsSupported()) GTEST_SKIP() << "no fault injection here";
    OrvComPtr<IOrvHelperFactory> factory = NewFactory();
    // The factory and all strings are made before a fault is armed, so their allocations are not
    // counted and cannot fail.
    OrvBstr url = Bstr(L"/c1/EVENTLOGS/1"), get = Bstr(L"GET"), set = Bstr(L"SET"),
            count = Bstr(L"NoOfEvents"), read = Bstr(L"Log"), clear = Bstr(L"ClearLog"),
            none = Bstr(L""), args = Bstr(L"-GTSeqNo 0 -MaxNoMess 5 -Mode LIFO");
    const struct {
        BSTR verb, item, args;
    } requests[] = {{get.get(), count.get(), none.get()},
                    {get.get(), read.get(), args.get()},
                    {set.get(), clear.get(), none.get()}};
    // The k-th counted allocation of this thread fails, for k = 1, 2, ...
    // until a round gets through without one.
    int failures = 0;
    bool gotThrough = false;
    // The bound of 50 only keeps the loop finite. If no round gets through by then, the last check
    // of the test fails.
    for (unsigned long k = 1; k <= 50 && !gotThrough; ++k) {
        SCOPED_TRACE(k);
        orv::platform::FailAllocationAfter(k);
        OrvReplyRecord out;
        OrvComPtr<IOrvHelper> helper;
        HRESULT hr =
            factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvHelper, helper.put_void());
        if (FAILED(hr)) {
            // No helper could be made: none is handed out.
            ++failures;
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, helper.get());
            EXPECT_EQ(L"OrvControllerSim: the helper of controller \"c1\" could not be made",
                      ErrorOf(factory.get()));
        }
        for (const auto& r : requests) {
            // After a failure there is either no helper to call or a request that has already
            // failed. Leaving here also keeps the failed hr, which decides below whether another
            // round is needed.
            if (FAILED(hr)) break;
            out.Clear();
            hr = helper->Execute(nullptr, out.get(), r.verb, url.get(), r.item, r.args);
            if (FAILED(hr)) {
                ++failures;
                EXPECT_EQ(E_OUTOFMEMORY, hr);
                // The failure must be told twice: as the return value and in the reply record,
                // whose data stays empty.
                EXPECT_EQ(E_OUTOFMEMORY, out->hr);
                EXPECT_EQ(VT_EMPTY, out->data.vt);
                EXPECT_EQ(L"OrvControllerSim: out of memory", ErrorOf(helper.get()));
            }
        }
        // When a round makes fewer than k allocations the fault is still pending, and it would
        // strike some later, unrelated allocation if it were not switched off here.
        orv::platform::FailAllocationAfter(0);
        gotThrough = SUCCEEDED(hr);
    }
    // Guards against a test that proves nothing: if no fault ever took effect, the first round
    // would get through at once.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(gotThrough);
}

}  // namespace
