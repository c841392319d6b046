// The simulator as the accessor's real connection component: every
// operation of the accessor end to end, the acceptance cases of the
// simulator, and every injected fault as the client sees it.
#include "simulator/OrvSimHistory.h"
#include "SimTestSupport.h"
#include "tests/support/EventRecords.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <thread>

namespace {

using namespace simtest;
using orvtest::RecordValue;

const std::wstring kLog1 = L"/ctrl1/EVENTLOGS/1";
const std::wstring kLog2 = L"/ctrl1/EVENTLOGS/2";

// Gives each test an accessor already initialised on kLog1, beside the control interface of the
// base fixture. Tests change the simulator through control and check what the accessor then reads.
// The log starts with 300 events and a capacity of 1000, which the expected numbers below build
// on.
class SimAccessor : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        accessor = orvtest::NewAccessor();
        ASSERT_TRUE(accessor);
        OrvBstr url = Bstr(kLog1);
        ASSERT_EQ(S_OK, accessor->Init(url.get()));
    }
    void TearDown() override {
        // Released before the base fixture tears down, the reverse of the order in SetUp.
        accessor.reset();
        SimulatorTest::TearDown();
    }

    LONG Count(IOrvEventLog* target = nullptr) {
        // An unlikely start value, so that a call that leaves the output alone is not taken for a
        // count.
        LONG n = -12345;
        EXPECT_EQ(S_OK, (target ? target : accessor.get())->GetNumberOfEvents(nullptr, &n));
        return n;
    }
    // One batch; the records come back as values, every copy freed.
    HRESULT Batch(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                  std::vector<RecordValue>* records) {
        // params goes in and comes back changed: mark, noOfElts and bLast then describe the batch
        // delivered. Without an enumerator, records stays as it was, so callers check the HRESULT
        // first.
        OrvComPtr<IEnumEvents> enumerator;
        const HRESULT hr = accessor->GetEnumEvents2(nullptr, mode, params, enumerator.put());
        if (enumerator) *records = orvtest::DrainRecords(enumerator.get());
        return hr;
    }
    // Reads batches until the last-batch flag, as a client does that sends
    // its retrieval record back each time with noOfElts set to batchSize.
    std::vector<ULONG> Walk(OrvEventLogRetrievalMode mode, LONG batchSize,
                            std::size_t* batches = nullptr) {
        std::vector<ULONG> seen;
        // A zeroed record has no mark, so the walk starts at the oldest event for FIFO and at the
        // newest for LIFO. The same record is passed each round, and its updated mark makes the
        // next batch continue where the last one ended.
        OrvRetrievalParams params = {};
        // The bound turns a last-batch flag that never comes into a test failure instead of an
        // endless loop.
        for (std::size_t round = 0; round < 100000; ++round) {
            // The call overwrites noOfElts with the number delivered, so without this a short
            // batch would shrink the ones after it.
            params.noOfElts = batchSize;
            std::vector<RecordValue> records;
            const HRESULT hr = Batch(mode, &params, &records);
            EXPECT_EQ(S_OK, hr);
            if (FAILED(hr)) break;
            EXPECT_EQ(records.size(), static_cast<std::size_t>(params.noOfElts));
            for (const RecordValue& r : records) seen.push_back(r.sequenceNumber);
            if (!records.empty()) {
                EXPECT_EQ(records.back().sequenceNumber, params.mark);
            }
            // Tested only after the records are stored, since the last batch can carry records
            // too.
            if (params.bLast) {
                if (batches) *batches = round + 1;
                return seen;
            }
        }
        ADD_FAILURE() << "no last batch";
        return seen;
    }

    OrvComPtr<IOrvEventLog> accessor;
};

// seconds since 1970 as the accessor's file time
unsigned long long FileTimeOf(ULONG seconds) {
    // File time counts 100 ns steps from 1601, and 11644473600 is the number of seconds from then
    // to 1970. For 1000000000 this gives 12644473600 * 10000000 = 126444736000000000.
    return (static_cast<unsigned long long>(seconds) + 11644473600ull) * 10000000ull;
}

TEST_F(SimAccessor, CountAndBufferSize) {
    EXPECT_EQ(300, Count());
    LONG size = 0;
    EXPECT_EQ(S_OK, accessor->GetLogBufferSize(nullptr, &size));
    EXPECT_EQ(1000, size);
    OrvBstr url = Bstr(kLog1);
    // Below the 300 events held, so shrinking has to drop 50 of them at once.
    ASSERT_EQ(S_OK, control->SetCapacity(url.get(), 250));
    EXPECT_EQ(250, Count());
    EXPECT_EQ(S_OK, accessor->GetLogBufferSize(nullptr, &size));
    EXPECT_EQ(250, size);
}

TEST_F(SimAccessor, EveryRecordTextReadsBackAsTheEventPosted) {
    // Values that a textual form could easily damage: a negative number, a text with spaces and
    // something like a switch, a float needing an exponent, and an empty string.
    std::vector<VARIANT> args = {FloatArg(2.5f), LongArg(-3), StringArg(L"two words -x"),
                                 FloatArg(1e-5f), StringArg(L"")};
    OrvBstr url = Bstr(kLog1);
    ULONG seq = 0;
    ASSERT_EQ(S_OK, control->PostEvent(url.get(), ElogError, 7, 10002, 1000000000,
                                       ULONG(args.size()), args.data(), &seq));
    for (VARIANT& v : args) VariantClear(&v);
    EXPECT_EQ(301u, seq);
    OrvRetrievalParams params = {};
    // One record in LIFO order is the newest event, here the one just posted.
    params.noOfElts = 1;
    std::vector<RecordValue> records;
    ASSERT_EQ(S_OK, Batch(EventLogRetrievalMode_LIFO, &params, &records));
    ASSERT_EQ(1u, records.size());
    const RecordValue& r = records[0];
    EXPECT_EQ(ElogError, r.type);
    EXPECT_EQ(301u, r.sequenceNumber);
    EXPECT_EQ(7u, r.id);
    EXPECT_EQ(10002u, r.number);
    EXPECT_EQ(126444736000000000ull, r.time);
    ASSERT_EQ(5u, r.arguments.size());
    EXPECT_EQ(ElogFloat, r.arguments[0].kind);
    EXPECT_EQ(2.5f, r.arguments[0].real);
    EXPECT_EQ(ElogLong, r.arguments[1].kind);
    EXPECT_EQ(-3, r.arguments[1].integer);
    EXPECT_EQ(ElogStr, r.arguments[2].kind);
    EXPECT_EQ(L"two words -x", r.arguments[2].text);
    // Compared exactly, not within a tolerance: the float must survive the way through text
    // unchanged.
    EXPECT_EQ(1e-5f, r.arguments[3].real);
    EXPECT_EQ(ElogStr, r.arguments[4].kind);
    EXPECT_EQ(L"", r.arguments[4].text);
    EXPECT_EQ(301u, params.mark);
    // The 300 older events are still to be read, so this is not the last batch.
    EXPECT_EQ(0, params.bLast);
}

TEST_F(SimAccessor, TheDefaultHistoryReadsBackEventForEvent) {
    OrvRetrievalParams params = {};
    params.noOfElts = -1;
    std::vector<RecordValue> all;
    // A size of -1 does not promise the whole log in one batch, so this reads on until the
    // last-batch flag, for at most 100 rounds.
    for (int round = 0; round < 100 && !params.bLast; ++round) {
        std::vector<RecordValue> records;
        params.noOfElts = -1;
        ASSERT_EQ(S_OK, Batch(EventLogRetrievalMode_FIFO, &params, &records));
        all.insert(all.end(), records.begin(), records.end());
    }
    ASSERT_EQ(300u, all.size());
    // The reverse of FileTimeOf. The newest record's time is taken as the creation time, from
    // which the same history can be generated again for comparison.
    const ULONG created = static_cast<ULONG>(all.back().time / 10000000ull - 11644473600ull);
    const std::vector<orvsim::Event> history = orvsim::DefaultHistory(L"1", created);
    for (std::size_t i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const orvsim::Event& e = history[i];
        EXPECT_EQ(i + 1, all[i].sequenceNumber);
        EXPECT_EQ(e.type, all[i].type);
        EXPECT_EQ(e.domain, all[i].id);
        EXPECT_EQ(e.number, all[i].number);
        EXPECT_EQ(FileTimeOf(e.timeStamp), all[i].time);
        ASSERT_EQ(e.arguments.size(), all[i].arguments.size());
        for (std::size_t a = 0; a < e.arguments.size(); ++a) {
            EXPECT_EQ(e.arguments[a].kind, all[i].arguments[a].kind);
            const orvsim::Argument& posted = e.arguments[a];
            const orvtest::ArgumentValue& read = all[i].arguments[a];
            // Only the member that belongs to the argument's kind is compared.
            switch (posted.kind) {
                case ElogFloat: EXPECT_EQ(posted.floatValue, read.real); break;
                case ElogLong: EXPECT_EQ(posted.longValue, read.integer); break;
                default: EXPECT_EQ(posted.text, read.text); break;
            }
        }
    }
}

TEST_F(SimAccessor, AFullBufferKeepsItsNewestAndReadingStartsAtTheOldestHeld) {
    OrvBstr url = Bstr(kLog1);
    ASSERT_EQ(S_OK, control->SetCapacity(url.get(), 1000));
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    EXPECT_EQ(1000, Count());
    // 300 history events and 1500 more: 801 .. 1800 are held.
    OrvRetrievalParams params = {};
    params.noOfElts = 5;
    std::vector<RecordValue> records;
    ASSERT_EQ(S_OK, Batch(EventLogRetrievalMode_FIFO, &params, &records));
    ASSERT_EQ(5u, records.size());
    EXPECT_EQ(801u, records[0].sequenceNumber);
    // The mark is the last number delivered: five records from 801 end at 805.
    EXPECT_EQ(805u, params.mark);
    // A mark that has dropped out continues at the oldest held too.
    params.mark = 17;
    ASSERT_EQ(S_OK, Batch(EventLogRetrievalMode_FIFO, &params, &records));
    // No size check comes before this, and at() throws on an empty batch where [] would be
    // undefined.
    EXPECT_EQ(801u, records.at(0).sequenceNumber);
}

TEST_F(SimAccessor, ClearLogAndClearAllLogs) {
    // Two logs on ctrl1 and one on ctrl2 show the reach of each call: ClearLog empties one log,
    // ClearAllLogs those of one controller.
    OrvComPtr<IOrvEventLog> second = orvtest::NewAccessor();
    OrvBstr url2 = Bstr(kLog2);
    ASSERT_EQ(S_OK, second->Init(url2.get()));
    OrvComPtr<IOrvEventLog> otherController = orvtest::NewAccessor();
    OrvBstr url3 = Bstr(L"/ctrl2/EVENTLOGS/1");
    ASSERT_EQ(S_OK, otherController->Init(url3.get()));
    EXPECT_EQ(300, Count(second.get()));

    EXPECT_EQ(S_OK, accessor->ClearLog(nullptr));
    EXPECT_EQ(0, Count());
    EXPECT_EQ(300, Count(second.get()));
    ULONG seq = 0;
    ASSERT_EQ(S_OK, Post(control.get(), kLog1, ElogWarning, 1, &seq));
    EXPECT_EQ(301u, seq);  // numbers go on
    EXPECT_EQ(1, Count());

    EXPECT_EQ(S_OK, accessor->ClearAllLogs(nullptr));
    EXPECT_EQ(0, Count());
    EXPECT_EQ(0, Count(second.get()));
    EXPECT_EQ(300, Count(otherController.get()));
}

TEST_F(SimAccessor, TenThousandEventsReadFifoOnceAndInOrderWhileMoreArrive) {
    OrvBstr url = Bstr(kLog1);
    // Room for the 10000 events and the up to 6000 more from both passes, so nothing drops out
    // while it is being read.
    ASSERT_EQ(S_OK, control->SetCapacity(url.get(), 100000));
    ASSERT_EQ(S_OK, accessor->ClearLog(nullptr));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    for (LONG batchSize : {100L, -1L}) {
        SCOPED_TRACE(batchSize);
        std::atomic<bool> stop{false};
        std::atomic<int> posted{0};
        std::thread poster([&] {
            orvtest::ComThread com;
            // The limit of 3000 keeps the walk finite, as a FIFO reader otherwise has to catch up
            // with a poster that never ends.
            while (!stop && posted < 3000) {
                if (FAILED(Post(control.get(), kLog1))) break;
                ++posted;
                // Short pauses spread the posts over the time the walk takes.
                if (posted % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::size_t batches = 0;
        const std::vector<ULONG> seen = Walk(EventLogRetrievalMode_FIFO, batchSize, &batches);
        stop = true;
        // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the process.
        poster.join();
        ASSERT_GE(seen.size(), 10000u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // ClearLog does not reset the numbering, so the first event is 301. An unbroken run
            // from there shows that none was missed, repeated or out of order.
            ASSERT_EQ(301 + i, seen[i]) << "at " << i;
        }
        // Holds for -1 as well, so that size too must be served in several pieces.
        EXPECT_GT(batches, 5u);
    }
}

TEST_F(SimAccessor, TenThousandEventsReadLifoOnceNewestFirstWhileMoreArrive) {
    OrvBstr url = Bstr(kLog1);
    ASSERT_EQ(S_OK, control->SetCapacity(url.get(), 100000));
    ASSERT_EQ(S_OK, accessor->ClearLog(nullptr));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    for (LONG batchSize : {100L, -1L}) {
        SCOPED_TRACE(batchSize);
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            orvtest::ComThread com;
            for (int i = 0; i < 3000 && !stop; ++i) {
                if (FAILED(Post(control.get(), kLog1))) break;
                if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const std::vector<ULONG> seen = Walk(EventLogRetrievalMode_LIFO, batchSize);
        stop = true;
        poster.join();
        ASSERT_GE(seen.size(), 10000u);
        // From the newest at the start down to the oldest, each once.
        const ULONG newest = seen.front();
        // 300 history events and 10000 posts make 10300 the least possible newest number; posts
        // made before the first batch raise it.
        EXPECT_GE(newest, 10300u);
        // The log holds 301 up to newest, which is newest - 300 events: 10000 for 10300. Events
        // that arrive after the first batch lie above the mark and must not appear.
        ASSERT_EQ(newest - 300, seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            ASSERT_EQ(newest - i, seen[i]) << "at " << i;
        }
    }
}

TEST_F(SimAccessor, AHundredAsynchronousRequestsAreAnsweredAndUnpacked) {
    // The delay makes answers trail their requests, so that many can be open at once.
    ASSERT_EQ(S_OK, control->SetAsyncDelay(30));
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    for (ULONG i = 0; i < 100; ++i) {
        // The index travels as userDef and comes back with the answer, which tells the requests
        // apart: odd ones ask for the event count, even ones for the buffer size.
        OrvInParams rip = AsyncParams(callback.get(), i);
        LONG untouched = -7;
        ASSERT_EQ(S_OK, i % 2 ? accessor->GetNumberOfEvents(&rip, &untouched)
                              : accessor->GetLogBufferSize(&rip, &untouched));
        // An asynchronous call must leave the output alone; its value arrives through the
        // callback.
        EXPECT_EQ(-7, untouched);
    }
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() >= 100; }));
    // Lets any surplus answer arrive before the exact count is checked.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    const auto results = callback->Results();
    ASSERT_EQ(100u, results.size());
    std::vector<int> answered(100, 0);
    for (const auto& result : results) {
        // Has to be an ASSERT, as userDef indexes answered on the next line.
        ASSERT_LT(result.userDef, 100u);
        ++answered[result.userDef];
        EXPECT_EQ(S_OK, result.hr);
        orvtest::BstrVariant reply(result.text);
        LONG value = 0;
        // Both kinds of reply carry a single number, so the same unpacking serves the buffer size
        // too.
        ASSERT_EQ(S_OK, accessor->UnpackNumberOfEvents(reply.get(), &value));
        EXPECT_EQ(result.userDef % 2 ? 300 : 1000, value);
    }
    // A total of 100 could hide one request answered twice and another not at all.
    EXPECT_EQ(std::vector<int>(100, 1), answered);
    // Only the test's own reference may remain. The others can be released slightly after the last
    // result, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimAccessor, AnAsynchronousBatchIsUnpackedByTheClient) {
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    OrvInParams rip = AsyncParams(callback.get(), 5);
    OrvRetrievalParams params = {};
    // Reading continues after the mark, so only 296 to 300 are left: five records although ten are
    // asked for.
    params.mark = 295;
    params.noOfElts = 10;
    OrvComPtr<IEnumEvents> none;
    ASSERT_EQ(S_OK, accessor->GetEnumEvents2(&rip, EventLogRetrievalMode_FIFO, &params, none.put()));
    EXPECT_FALSE(none);
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    orvtest::BstrVariant reply(callback->Results()[0].text);
    OrvComPtr<IEnumEvents> enumerator;
    // Unpacking updates params just as a synchronous call does, so mark, noOfElts and bLast are
    // valid only from here on.
    ASSERT_EQ(S_OK, accessor->UnpackEnumEvents(reply.get(), &params, enumerator.put()));
    const std::vector<RecordValue> records = orvtest::DrainRecords(enumerator.get());
    ASSERT_EQ(5u, records.size());
    EXPECT_EQ(296u, records[0].sequenceNumber);
    EXPECT_EQ(300u, params.mark);
    EXPECT_EQ(5, params.noOfElts);
    EXPECT_EQ(1, params.bLast);
}

TEST_F(SimAccessor, ALateAnswerReachesTheClientAsOneTimeOut) {
    ASSERT_EQ(S_OK, control->SetAsyncDelay(300));
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    // The time-out of 40 ms runs out well before the answer, which is delayed by 300 ms.
    OrvInParams rip = AsyncParams(callback.get(), 12, 40);
    LONG value = 0;
    ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(&rip, &value));
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_TIMEOUT), callback->Results()[0].hr);
    EXPECT_EQ(L"OrvControllerSim: no answer within the time-out of 40 ms",
              callback->Results()[0].text);
    EXPECT_EQ(12u, callback->Results()[0].userDef);
    // Waits past the moment the late answer falls due, to show that it does not reach the callback
    // as a second result.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(1u, callback->Results().size());
}

TEST_F(SimAccessor, SubscribersHearOfNewEventsUntilTheyUnsubscribe) {
    OrvComPtr<IOrvSubscribe> subscribe;
    ASSERT_EQ(S_OK, accessor.As(IID_IOrvSubscribe, &subscribe));
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams params = SinkParams(sink.get(), 99, 0);
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
    EXPECT_NE(0u, cookie);
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 1; }));
    ASSERT_EQ(S_OK, Post(control.get(), kLog2));  // a log nobody has read yet
    // The subscription covers the whole controller, so a post to kLog2 is reported although the
    // accessor was initialised on kLog1. Each log numbers its own events, which is why both texts
    // say 301.
    ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 2; }));
    const auto events = sink->Events();
    EXPECT_EQ(L"-ChangeCount 1 -Url /ctrl1/EVENTLOGS/1 -SeqNo 301", events[0].text);
    EXPECT_EQ(L"-ChangeCount 1 -Url /ctrl1/EVENTLOGS/2 -SeqNo 301", events[1].text);
    EXPECT_EQ(99u, events[1].userDef);

    ASSERT_EQ(S_OK, subscribe->Unsubscribe(nullptr, cookie));
    // Checked without waiting: the sink must be released by the time Unsubscribe returns.
    EXPECT_EQ(1, sink->References());
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    // Gives a wrongly sent notification time to arrive before the count is checked again.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(2u, sink->Events().size());

    // A cookie is good for one Unsubscribe; the second attempt fails with a text naming the cookie
    // and the controller.
    EXPECT_EQ(E_INVALIDARG, subscribe->Unsubscribe(nullptr, cookie));
    EXPECT_TRUE(orvtest::IsLocatedError(orvtest::ErrorTextOf(accessor.get()),
                                        L"OrvControllerSim: no subscription with cookie " +
                                            std::to_wstring(cookie) + L" on controller \"ctrl1\"",
                                        {false}));
}

TEST_F(SimAccessor, ASubscriptionLeftOpenEndsWithTheLastAccessor) {
    OrvComPtr<IOrvSubscribe> subscribe;
    ASSERT_EQ(S_OK, accessor.As(IID_IOrvSubscribe, &subscribe));
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams params = SinkParams(sink.get(), 1, 0);
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
    // One reference is the test's, the other is held by the subscription.
    EXPECT_EQ(2, sink->References());
    // This pointer was queried from the accessor and keeps it alive, so both must go before the
    // subscription can end.
    subscribe.reset();
    accessor.reset();
    EXPECT_EQ(1, sink->References());
}

}  // namespace
