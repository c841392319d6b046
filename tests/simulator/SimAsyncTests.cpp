// Asynchronous requests to the helper: answered once through OnResult from a
// worker of the simulator, within their time-out or with a time-out answer,
// and never while a lock is held, so a callback may call straight back.
#include "simulator/OrvSimAsyncQueue.h"
#include "SimReplyText.h"
#include "SimTestSupport.h"
#include "tests/support/RecordingCallback.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace simtest;
using orvtest::RecordingCallback;

// The expected texts rest on this log as it stands after SetUp: 300 records, which gives
// "-NoOfEvents 300", and a buffer size of 1000, which gives "-NoOfEvents 1000". The simulator
// answers both items under the key NoOfEvents, so the number tells them apart.
const std::wstring kLog = L"/c1/EVENTLOGS/1";
// Arrives as the hr of OnResult when the time-out comes first. The call that made the request has
// returned S_OK by then, so a time-out does not show in methodHr.
const HRESULT kTimeout = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

class SimAsync : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // Made after the base SetUp. When the assertion fails, GoogleTest skips the test body, so
        // the tests use helper without checking it again.
        helper = HelperOf(kLog.c_str());
        ASSERT_TRUE(helper);
    }
    void TearDown() override {
        // GoogleTest destroys the fixture's members after TearDown has run. Without this reset the
        // helper would still hold its reference on the simulator while the base class takes it
        // down.
        helper.reset();
        SimulatorTest::TearDown();
    }
    OrvComPtr<IOrvHelper> helper;
};

TEST_F(SimAsync, ReturnsAtOnceAndAnswersThroughOnResult) {
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    OrvInParams rip = AsyncParams(callback.get(), 77);
    const Answer answer = Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"");
    EXPECT_EQ(S_OK, answer.methodHr);
    EXPECT_EQ(S_OK, answer.replyHr);
    // S_OK with an empty value means the request was accepted; the value itself comes later as a
    // BSTR through OnResult.
    EXPECT_EQ(VT_EMPTY, answer.vt);
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    const orvtest::ReceivedResult result = callback->Results()[0];
    EXPECT_EQ(S_OK, result.hr);
    EXPECT_EQ(VT_BSTR, result.vt);
    EXPECT_EQ(L"-NoOfEvents 300", result.text);
    EXPECT_EQ(77u, result.userDef);
    EXPECT_NE(GetCurrentThreadId(), result.threadId);
    // The simulator's reference on the callback goes with the answer.
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimAsync, EveryRequestKindIsAnsweredLikeItsSynchronousTwin) {
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    // The one SET stands last, so the GETs before it read the log as SetUp left it.
    const struct {
        const wchar_t *verb, *item;
        std::wstring args;
    } requests[] = {
        {L"GET", L"BufSize", L""},
        {L"GET", L"Log", LogArguments(290, 5, EventLogRetrievalMode_FIFO)},
        {L"SET", L"ClearLog", L""},
    };
    // Raised before its use, so the first request carries 1 and userDef also equals the number of
    // answers expected so far. The wait at the end of the loop body uses that, and it keeps the
    // results in request order, which the comparison by index needs.
    ULONG userDef = 0;
    std::vector<Answer> synchronous;
    for (const auto& r : requests) {
        // A null rip makes the call synchronous, so the reply is complete on return and can serve
        // as the expected value for the asynchronous request that follows.
        synchronous.push_back(Execute(helper.get(), nullptr, r.verb, kLog, r.item, r.args));
        OrvInParams rip = AsyncParams(callback.get(), ++userDef);
        ASSERT_EQ(S_OK, Execute(helper.get(), &rip, r.verb, kLog, r.item, r.args).methodHr);
        ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == userDef; }));
    }
    const auto results = callback->Results();
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(synchronous[i].replyHr, results[i].hr);
        EXPECT_EQ(synchronous[i].vt, results[i].vt);
        EXPECT_EQ(synchronous[i].text, results[i].text);
        EXPECT_EQ(i + 1, results[i].userDef);
    }
    // Guards against two replies that agree but are both wrong. The read starts after the record
    // number given, so 290 with a count of 5 yields 291 to 295.
    EXPECT_EQ(std::vector<unsigned long>({291, 292, 293, 294, 295}),
              SequencesOf(ParseLogReply(results[1].text)));
}

TEST_F(SimAsync, AnAsynchronousCallNeedsAProperCallback) {
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    // The second case keeps a pointer to this variable in rip.riid, so it must live as long as the
    // table does.
    const IID wrong = IID_IOrvEventSink;
    const struct {
        OrvInParams rip;
        const wchar_t* text;
    } cases[] = {
        {AsyncParams(nullptr, 1),
         L"OrvControllerSim: an asynchronous request needs a callback in rip->pCallback"},
        {[&] {
             // Starts from parameters that would be accepted and spoils one field, so the refusal
             // can come from riid alone.
             OrvInParams rip = AsyncParams(callback.get(), 1);
             rip.riid = const_cast<GUID*>(&wrong);
             return rip;
         }(),
         L"OrvControllerSim: rip->riid must name IOrvEventCallback"},
        {[&] {
             OrvInParams rip = AsyncParams(callback.get(), 1);
             rip.riid = nullptr;
             return rip;
         }(),
         L"OrvControllerSim: rip->riid must name IOrvEventCallback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        OrvInParams rip = c.rip;
        const Answer answer = Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"");
        // The refusal comes back from the call itself, and its text is fetched from the helper's
        // error information; OnResult has no part in it.
        EXPECT_EQ(E_INVALIDARG, answer.methodHr);
        EXPECT_EQ(c.text, ErrorOf(helper.get()));
    }
    // A call type outside the enumeration is asynchronous too.
    OrvInParams rip = AsyncParams(callback.get(), 5);
    rip.callType = static_cast<OrvCallType>(7);
    EXPECT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"").methodHr);
    // This answer has to be in before the refused request goes out. Otherwise the final count of 1
    // could not tell the expected answer from a wrong one.
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    // A refused request is refused at once, asynchronous or not: nothing
    // reaches the callback.
    rip = AsyncParams(callback.get(), 6);
    EXPECT_EQ(E_INVALIDARG, Execute(helper.get(), &rip, L"GET", kLog, L"Size", L"").methodHr);
    // Gives a wrongly queued answer the time to arrive. Without this wait the count below could be
    // 1 just because the test looked too early.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(1u, callback->Results().size());
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimAsync, AHundredOutstandingRequestsAreEachAnsweredOnce) {
    // The delay, in milliseconds, holds the answers back while the loop is still sending, so that
    // the requests really are outstanding together.
    ASSERT_EQ(S_OK, control->SetAsyncDelay(100));
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    for (ULONG i = 0; i < 100; ++i) {
        // Numbers from 1000 to 1099, none used twice, let the map below trace an answer to its
        // request.
        OrvInParams rip = AsyncParams(callback.get(), 1000 + i);
        ASSERT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"").methodHr);
    }
    // All were accepted before the first answer was due.
    EXPECT_LT(callback->Results().size(), 100u);
    // Asks for at least 100, not exactly 100: a surplus answer must not make this wait fail, since
    // the map names the request it belongs to. The wait for idle then lets a surplus answer arrive
    // before the results are read.
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() >= 100; }));
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    std::map<ULONG, int> answered;
    for (const auto& result : callback->Results()) {
        EXPECT_EQ(S_OK, result.hr);
        EXPECT_EQ(L"-NoOfEvents 300", result.text);
        ++answered[result.userDef];
    }
    // The total alone would hide a swap. If 1005 were answered twice and 1006 not at all, there
    // would still be 100 results, but 99 keys here and a count of 2 for 1005.
    ASSERT_EQ(100u, answered.size());
    for (const auto& [userDef, times] : answered) {
        EXPECT_GE(userDef, 1000u);
        EXPECT_LT(userDef, 1100u);
        EXPECT_EQ(1, times) << userDef;
    }
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimAsync, ALateAnswerBecomesOneTimeOutAndIsDropped) {
    ASSERT_EQ(S_OK, control->SetAsyncDelay(400));
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    // The last argument is the time-out in milliseconds: 50 against an answer due after 400, so
    // the time-out is 350 ms ahead.
    OrvInParams rip = AsyncParams(callback.get(), 9, 50);
    // Read before the request is sent, so the measured span cannot come out shorter than the
    // time-out that starts later. A steady clock is not moved by changes of the system time.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"").methodHr);
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    const auto answeredAfter = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(answeredAfter, std::chrono::milliseconds(50));
    // Staying below the delay of 400 ms shows that the time-out went out by itself and did not
    // wait for the answer to come due.
    EXPECT_LT(answeredAfter, std::chrono::milliseconds(400));
    const orvtest::ReceivedResult result = callback->Results()[0];
    EXPECT_EQ(kTimeout, result.hr);
    EXPECT_EQ(VT_BSTR, result.vt);
    EXPECT_EQ(L"OrvControllerSim: no answer within the time-out of 50 ms", result.text);
    EXPECT_EQ(9u, result.userDef);
    // The answer itself comes due later; it never reaches the callback.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(1u, callback->Results().size());
    // Read once, without WaitFor: when the simulator reports that it is idle, its reference on the
    // callback has to be gone already.
    EXPECT_EQ(1, callback->References());
}

TEST_F(SimAsync, AnAnswerWithinItsTimeOutIsTheRealOne) {
    ASSERT_EQ(S_OK, control->SetAsyncDelay(20));
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    // The reverse of the test before: the answer is due after 20 ms and the time-out after 2000,
    // which leaves a slow machine ample room before the time-out could win.
    OrvInParams rip = AsyncParams(callback.get(), 3, 2000);
    ASSERT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", kLog, L"BufSize", L"").methodHr);
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(S_OK, callback->Results()[0].hr);
    EXPECT_EQ(L"-NoOfEvents 1000", callback->Results()[0].text);
    // No time-out follows it.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(1u, callback->Results().size());
}

// A callback that calls the helper again from OnResult, synchronously and
// asynchronously, until it has made a chain of `links` requests.
class ChainingCallback : public IOrvEventCallback {
public:
    // The helper is kept as a plain pointer without a reference. That works because the fixture's
    // helper outlives this object, which lives inside the test body.
    ChainingCallback(IOrvHelper* helper, int links) : helper_(helper), links_(links) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvEventCallback)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IOrvEventCallback*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the stack
    // The synchronous call runs before mutex_ is taken, the asynchronous one while it is held. The
    // latter cannot block on its own answer, since it returns at once and the answer comes on a
    // worker, which at worst waits for mutex_ until this method returns.
    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* result) override {
        // If the simulator delivered answers while holding a lock that this call needs, the chain
        // would stall here and the test would not see its 20 answers.
        const Answer sync = Execute(helper_, nullptr, L"GET", kLog, L"NoOfEvents", L"");
        std::lock_guard<std::mutex> lock(mutex_);
        if (sync.methodHr != S_OK || sync.text != L"-NoOfEvents 300" || result->hr != S_OK) {
            ++failures;
        }
        // With links_ at 20 the test sends the first request, answers 1 to 19 send one more each,
        // and answer 20 sends none: 1 + 19 = 20.
        if (++answers < links_) {
            OrvInParams rip = AsyncParams(this, ULONG(answers));
            if (Execute(helper_, &rip, L"GET", kLog, L"NoOfEvents", L"").methodHr != S_OK) {
                ++failures;
            }
        }
        return S_OK;
    }
    // Takes the lock because the test thread polls this while workers count up.
    int Answers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers;
    }
    // Starts at 0 because the object lives on the stack and its creation counts as no reference.
    // The test waits for 0 again before it ends, as a reference still held would then point at a
    // dead object.
    std::atomic<ULONG> refs_{0};
    // Written under mutex_. The test reads it without the lock, but after the last answer, which
    // sends no further request.
    int failures = 0;

private:
    IOrvHelper* helper_;
    const int links_;
    std::mutex mutex_;
    int answers = 0;
};

TEST_F(SimAsync, ACallbackMayCallTheHelperAgainFromOnResult) {
    ChainingCallback callback(helper.get(), 20);
    OrvInParams rip = AsyncParams(&callback, 0);
    ASSERT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", kLog, L"NoOfEvents", L"").methodHr);
    ASSERT_TRUE(WaitFor([&] { return callback.Answers() == 20; }));
    EXPECT_TRUE(WaitFor([&] { return callback.refs_ == 0; }));
    EXPECT_EQ(0, callback.failures);
}

TEST_F(SimAsync, TheQueueCountsWhatIsOutstanding) {
    // The queue alone: a job that is answered once, whichever of its answer
    // and its time-out comes first.
    auto owner = std::make_shared<int>(0);
    orvsim::AsyncQueue queue(2);
    queue.SetOwner(owner);
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    auto job = std::make_shared<orvsim::Job>();
    job->callback = callback.get();
    job->userDef = 5;
    job->timeOutMs = 30;
    // Not delivered in this test: the answer is submitted with a delay of 10000 while the time-out
    // is 30.
    job->answer = [] { return orvsim::Reply::Text(L"late"); };
    ASSERT_EQ(S_OK, queue.Submit(job, 10000));
    EXPECT_EQ(1u, queue.Outstanding());
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(kTimeout, callback->Results()[0].hr);
    // Polled, because the callback may have recorded the result a moment before the queue takes
    // the job off its count.
    EXPECT_TRUE(WaitFor([&] { return queue.Outstanding() == 0; }));
    queue.Stop();
    // An empty job will do here, since a stopped queue refuses it instead of running it.
    EXPECT_EQ(E_ABORT, queue.Submit(std::make_shared<orvsim::Job>(), 0));
    // The test still holds job at this point, so a count of 1 also shows that the answered job
    // keeps no reference on the callback.
    EXPECT_EQ(1, callback->References());
    EXPECT_EQ(1, owner.use_count());
}

TEST_F(SimAsync, AJobAnsweredInTimeIsLetGoAtOnceNotAtItsTimeOut) {
    // The queue alone: an answered job and what its answer holds go with
    // the answer; its time-out, an hour away, neither keeps them nor keeps
    // the queue from being idle.
    auto owner = std::make_shared<int>(0);
    orvsim::AsyncQueue queue(2);
    queue.SetOwner(owner);
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    // Stands for whatever an answer captures. The copy in the lambda raises its count to 2, and it
    // falls back to 1 when the job and its answer are destroyed.
    auto held = std::make_shared<int>(0);
    auto job = std::make_shared<orvsim::Job>();
    job->callback = callback.get();
    job->timeOutMs = 3600 * 1000;
    job->answer = [held] { return orvsim::Reply::Text(L"in time"); };
    // Watches the job without keeping it alive. As Submit is given the test's own reference by
    // move, the queue side holds what is left, and expiry means that it has let go.
    std::weak_ptr<orvsim::Job> watched = job;
    ASSERT_EQ(S_OK, queue.Submit(std::move(job), 0));
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(S_OK, callback->Results()[0].hr);
    EXPECT_TRUE(WaitFor([&] { return watched.expired(); }));
    EXPECT_EQ(1, held.use_count());
    EXPECT_TRUE(queue.Idle());
    queue.Stop();
}

TEST_F(SimAsync, AnAnswerSlowerThanItsTimeOutIsDroppedWhenItIsReady) {
    // The queue alone: the answer is due at once but takes longer to compute
    // than the time-out allows, so the time-out goes out while it is still
    // being computed, and the answer, once ready, must not follow it.
    auto owner = std::make_shared<int>(0);
    orvsim::AsyncQueue queue(2);
    queue.SetOwner(owner);
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    std::atomic<bool> computed{false};
    auto job = std::make_shared<orvsim::Job>();
    job->callback = callback.get();
    job->userDef = 6;
    job->timeOutMs = 30;
    job->answer = [&] {
        // Leaves 270 ms between the time-out of 30 ms and the end of the computation, in which the
        // time-out has to be delivered and seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        computed = true;
        return orvsim::Reply::Text(L"late");
    };
    ASSERT_EQ(S_OK, queue.Submit(job, 0));
    // From here on the test does not keep the job alive, so it must survive its own time-out for
    // as long as its answer is being computed.
    job.reset();
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    // Shows that the result came while the answer was still running, so it cannot be an answer
    // that had already finished.
    EXPECT_FALSE(computed.load());
    ASSERT_TRUE(WaitFor([&] { return computed.load(); }));
    // Stopping joins the workers, so whatever the slow one was going to
    // deliver has been delivered by then.
    queue.Stop();
    ASSERT_EQ(1u, callback->Results().size());
    EXPECT_EQ(kTimeout, callback->Results()[0].hr);
    EXPECT_EQ(L"OrvControllerSim: no answer within the time-out of 30 ms",
              callback->Results()[0].text);
    EXPECT_EQ(6u, callback->Results()[0].userDef);
    EXPECT_EQ(0u, queue.Outstanding());
}

}  // namespace
