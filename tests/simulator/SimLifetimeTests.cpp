// The simulator's lifetime: the state lives while any of its objects does,
// the live generator, and the end: threads joined, callbacks and sinks
// released, also when the last reference goes from inside a callback.
#include "simulator/OrvSimCore.h"
#include "simulator/OrvSimThread.h"
#include "SimTestSupport.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <thread>

namespace {

using namespace simtest;

// Checks when the simulator's shared state and threads come into being and end. The tests take
// references through the control interface, a helper or an accessor, drop them in a chosen order,
// and then read the counts of live cores and threads and the reference counts of the client's
// objects. NextSequence tells old state from new: a fresh log answers 301, and one posted event
// makes it 302. Where the end happens on one of the simulator's own threads, the tests wait for
// the counts instead of reading them once.
const std::wstring kLog = L"/c1/EVENTLOGS/1";

class SimLifetime : public SimulatorTest {};

// Returns the number the next posted event would get. GetLogState accepts null for the values that
// are not wanted.
ULONG NextSequence(IOrvSimControl* control, const std::wstring& url) {
    OrvBstr u = Bstr(url);
    ULONG next = 0;
    EXPECT_EQ(S_OK, control->GetLogState(u.get(), nullptr, nullptr, nullptr, &next));
    return next;
}

TEST_F(SimLifetime, TheStateLivesWhileAnyObjectDoesAndStartsAfreshAfter) {
    // Leaves a trace in the state: the next number becomes 302, which a newly created log would
    // not have.
    ASSERT_EQ(S_OK, Post(control.get(), kLog));
    {
        OrvComPtr<IOrvHelper> helper = HelperOf(kLog.c_str());
        control.reset();  // the helper alone keeps the state
        EXPECT_EQ(1, orvsim::LiveCores());
        // Getting the control interface back from the helper, not from a new object, shows that
        // the state is still the same one.
        ASSERT_EQ(S_OK, helper.As(IID_IOrvSimControl, &control));
        EXPECT_EQ(302u, NextSequence(control.get(), kLog));
        // This reference must go as well, or it would keep the state alive after the helper is
        // released at the end of the block.
        control.reset();
    }
    EXPECT_EQ(0, orvsim::LiveCores());
    // Fills the fixture's member again, now with a new object. Until this point no core is alive,
    // so the state has to start over.
    control = [&] {
        OrvComPtr<IOrvSimControl> c;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IOrvSimControl, c.put_void()));
        return c;
    }();
    ASSERT_TRUE(control);
    EXPECT_EQ(301u, NextSequence(control.get(), kLog));  // a new log with its history
}

TEST_F(SimLifetime, TheGeneratorPostsAtItsRateUntilStopped) {
    OrvBstr url = Bstr(kLog);
    ASSERT_EQ(S_OK, control->StartGenerator(url.get(), 200));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // This is the next number, not a count: 100 generated events on top of the 300 in the history
    // would give 401.
    const ULONG running = NextSequence(control.get(), kLog);
    // About 100 events in half a second; a loaded machine may post fewer.
    EXPECT_GT(running, 301u + 20);
    EXPECT_LT(running, 301u + 200);
    ASSERT_EQ(S_OK, control->StopGenerator(url.get()));
    const ULONG stopped = NextSequence(control.get(), kLog);
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    // Once StopGenerator has returned, nothing more may be posted. Waiting for the simulator to
    // settle gives a late event the chance to show up as a higher number.
    EXPECT_EQ(stopped, NextSequence(control.get(), kLog));
    // Stopping a log that has no running generator is not an error, but S_FALSE tells it apart
    // from a real stop.
    EXPECT_EQ(S_FALSE, control->StopGenerator(url.get()));

    // Generated events continue the log's series and are stamped now.
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog.c_str());
    const Answer answer = ReadLog(helper.get(), kLog, 0, 1, EventLogRetrievalMode_LIFO);
    // The next number less one is that of the newest event, so 401 means \"-SQN 400 \". The space
    // at the end keeps a longer number from matching.
    EXPECT_NE(std::wstring::npos, answer.text.find(L"-SQN " + std::to_wstring(stopped - 1) + L" "));

    // The values just outside the range on either side.
    for (ULONG rate : {0u, 10001u}) {
        EXPECT_EQ(E_INVALIDARG, control->StartGenerator(url.get(), rate));
        EXPECT_EQ(L"OrvControllerSim: a generator posts 1 .. 10000 events per second, not " +
                      std::to_wstring(rate),
                  ErrorOf(control.get()));
    }
}

TEST_F(SimLifetime, GeneratedEventsAreToldToSubscribers) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog.c_str());
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams params = SinkParams(sink.get(), 3, 50);
    ULONG cookie = 0;
    OrvReplyRecord out;
    OrvBstr root = Bstr(L"/c1/EVENTLOGS"), item = Bstr(L"ChangeCount"), args = Bstr(L"");
    // The subscription is made on the root, so that one sink hears of both logs that get a
    // generator below.
    ASSERT_EQ(S_OK, helper->ExecuteSubscribe(nullptr, out.get(), &params, root.get(), item.get(),
                                             args.get(), &cookie));
    OrvBstr a = Bstr(L"/c1/EVENTLOGS/a"), b = Bstr(L"/c1/EVENTLOGS/b");
    ASSERT_EQ(S_OK, control->StartGenerator(a.get(), 500));
    ASSERT_EQ(S_OK, control->StartGenerator(b.get(), 500));
    ASSERT_TRUE(WaitFor([&] {
        bool seenA = false, seenB = false;
        for (const auto& e : sink->Events()) {
            // The space after the URL makes the match exact, so a log whose name merely begins
            // with the same letter would not count.
            seenA |= e.text.find(L"-Url /c1/EVENTLOGS/a ") != std::wstring::npos;
            seenB |= e.text.find(L"-Url /c1/EVENTLOGS/b ") != std::wstring::npos;
        }
        return seenA && seenB;
    }));
    // A null URL stops the generators of both logs at once.
    ASSERT_EQ(S_OK, control->StopGenerator(nullptr));
    // Rounds are at least the poll time apart.
    const auto events = sink->Events();
    for (std::size_t i = 2; i < events.size(); ++i) {
        if (events[i].text.find(L"/a ") == std::wstring::npos) continue;
        // Walks back from event i to the previous one of the same log and compares only this pair.
        // The index is unsigned, so it is tested before it is decreased and the loop ends after 0.
        for (std::size_t j = i; j-- > 0;) {
            if (events[j].text.find(L"/a ") == std::wstring::npos) continue;
            // One millisecond less than the poll time of 50 given to SinkParams.
            EXPECT_GE(events[i].at - events[j].at, std::chrono::milliseconds(49));
            break;
        }
    }
    ASSERT_EQ(S_OK, helper->ExecuteUnsubscribe(nullptr, out.get(), cookie));
}

TEST_F(SimLifetime, TheLastReleaseEndsThreadsAndReleasesCallbacksAndSinks) {
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    {
        OrvComPtr<IOrvEventLog> accessor = orvtest::NewAccessor();
        OrvBstr url = Bstr(kLog);
        ASSERT_EQ(S_OK, accessor->Init(url.get()));
        OrvComPtr<IOrvSubscribe> subscribe;
        ASSERT_EQ(S_OK, accessor.As(IID_IOrvSubscribe, &subscribe));
        OrvEventParams params = SinkParams(sink.get(), 1, 0);
        ULONG cookie = 0;
        ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
        OrvInParams rip = AsyncParams(callback.get(), 1);
        LONG n = 0;
        ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(&rip, &n));
        ASSERT_EQ(S_OK, control->StartGenerator(url.get(), 1000));
        // Waits until both the sink and the callback have been used, so that the release below
        // meets a simulator with running threads and references to both.
        ASSERT_TRUE(WaitFor([&] { return !sink->Events().empty() && !callback->Results().empty(); }));
        EXPECT_GT(orvsim::LiveThreads(), 0);
        // The subscription and the generator are left running.
    }
    // The last reference, released on the test's own thread. The release must return only after
    // the threads have ended, as the counts are read right away without waiting.
    control.reset();
    EXPECT_EQ(0, orvsim::LiveThreads());
    EXPECT_EQ(0, orvsim::LiveCores());
    // The one reference left is the test's own, so the simulator has given back those it held.
    EXPECT_EQ(1, sink->References());
    EXPECT_EQ(1, callback->References());
}

TEST_F(SimLifetime, AnOutstandingRequestKeepsTheSimulatorUntilItIsAnswered) {
    // The delay of 200 ms keeps the request pending while the client drops its references below.
    ASSERT_EQ(S_OK, control->SetAsyncDelay(200));
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    {
        OrvComPtr<IOrvEventLog> accessor = orvtest::NewAccessor();
        OrvBstr url = Bstr(kLog);
        ASSERT_EQ(S_OK, accessor->Init(url.get()));
        OrvInParams rip = AsyncParams(callback.get(), 1);
        LONG n = 0;
        ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(&rip, &n));
    }
    control.reset();
    // No client reference is left, so it is the pending request that keeps the core alive.
    EXPECT_EQ(1, orvsim::LiveCores());
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(L"-NoOfEvents 300", callback->Results()[0].text);
    // The simulator ends after the answer has been delivered, on its own thread and at a moment
    // the test cannot know, hence the wait.
    EXPECT_TRUE(WaitFor([] { return orvsim::LiveCores() == 0 && orvsim::LiveThreads() == 0; }));
    EXPECT_EQ(1, callback->References());
}

// A client whose callback and sink drop the client's last references from
// inside the call, so that the simulator ends on its own thread.
class ReleasingCallback : public IOrvEventCallback, public IOrvEventSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IOrvEventCallback)) *ppv = static_cast<IOrvEventCallback*>(this);
        if (IsEqualIID(iid, IID_IOrvEventSink)) *ppv = static_cast<IOrvEventSink*>(this);
        // Both base interfaces derive from IUnknown, so a direct cast would be ambiguous. Going
        // through the callback interface each time also gives the object one identity.
        if (IsEqualIID(iid, IID_IUnknown)) *ppv = static_cast<IOrvEventCallback*>(this);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives in the test
    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams*) override {
        Drop();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams*) override {
        Drop();
        return S_OK;
    }
    void Drop() {
        // A test can hold this mutex while it uses the accessor, which makes a callback on another
        // thread wait before it resets the pointer.
        std::lock_guard<std::mutex> lock(mutex);
        // This may be the last reference to the simulator, which then has to shut down while its
        // own call into the client is still running.
        accessor.reset();
        ++calls;
    }
    // Starts at 0 because the test holds no counted reference itself, so a return to 0 means that
    // everyone else has released the object. It is atomic since other threads count on it too.
    std::atomic<ULONG> refs{0};
    std::mutex mutex;
    OrvComPtr<IOrvEventLog> accessor;
    int calls = 0;
};

TEST_F(SimLifetime, TheLastReferenceMayGoFromInsideOnResult) {
    ReleasingCallback client;
    client.accessor = orvtest::NewAccessor();
    OrvBstr url = Bstr(kLog);
    ASSERT_EQ(S_OK, client.accessor->Init(url.get()));
    // From here on the accessor is the client's only hold on the simulator.
    control.reset();
    OrvInParams rip = AsyncParams(&client, 1);
    LONG n = 0;
    {
        // Without the lock the answer could arrive and reset the accessor while GetNumberOfEvents
        // is still running on it.
        std::lock_guard<std::mutex> lock(client.mutex);
        ASSERT_EQ(S_OK, client.accessor->GetNumberOfEvents(&rip, &n));
    }
    EXPECT_TRUE(WaitFor([] { return orvsim::LiveCores() == 0 && orvsim::LiveThreads() == 0; }));
    EXPECT_TRUE(WaitFor([&] { return client.refs == 0; }));
    EXPECT_EQ(1, client.calls);
}

TEST_F(SimLifetime, TheLastReferenceMayGoFromInsideOnEvent) {
    ReleasingCallback client;
    client.accessor = orvtest::NewAccessor();
    OrvBstr url = Bstr(kLog);
    ASSERT_EQ(S_OK, client.accessor->Init(url.get()));
    OrvComPtr<IOrvSubscribe> subscribe;
    ASSERT_EQ(S_OK, client.accessor.As(IID_IOrvSubscribe, &subscribe));
    OrvEventParams params = SinkParams(&client, 1, 0);
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
    // The second interface would keep the accessor alive, so it has to go before the sink drops
    // the other reference.
    subscribe.reset();
    ASSERT_EQ(S_OK, Post(control.get(), kLog));
    // The event may arrive before or after this release. Either way the client's last reference
    // goes, and the simulator must end.
    control.reset();
    EXPECT_TRUE(WaitFor([] { return orvsim::LiveCores() == 0 && orvsim::LiveThreads() == 0; }));
    EXPECT_TRUE(WaitFor([&] { return client.refs == 0; }));
    EXPECT_EQ(1, client.calls);
}

}  // namespace
