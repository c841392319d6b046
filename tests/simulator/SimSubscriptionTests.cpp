// Subscriptions made directly on the helper: the notifications for new
// events in any log of the controller, their pace, their end, and the
// refusals.
#include "SimTestSupport.h"
#include "tests/support/RecordingCallback.h"

#include <thread>

namespace {

using namespace simtest;

// ChangeCount subscriptions are made on this root and cover the logs below it. The URL of a single
// log is refused, as one of the cases further down shows.
const std::wstring kRoot = L"/c1/EVENTLOGS";
const std::wstring kLog1 = L"/c1/EVENTLOGS/1";
const std::wstring kLog2 = L"/c1/EVENTLOGS/2";

// Each test starts with a helper for controller c1 and one event posted to log 1. A new log has a
// history of 300 events, so that event has number 301 and the first one posted by a test has 302.
// The sequence numbers expected below rest on this.
class SimSubscription : public SimulatorTest {
protected:
    void SetUp() override {
        // The base class comes first, because the helper and the control interface used next
        // depend on its set-up.
        SimulatorTest::SetUp();
        helper = HelperOf(kLog1.c_str());
        ASSERT_TRUE(helper);
        // Log 1 exists before the subscription, log 2 comes later.
        ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    }
    void TearDown() override {
        // The helper is released before the base class cleans up. As a member it would otherwise
        // live until the fixture itself is destroyed, after TearDown.
        helper.reset();
        SimulatorTest::TearDown();
    }

    // The defaults make a good synchronous subscription, so a test passes only what it wants to be
    // different. The strings live until the call has returned.
    HRESULT Subscribe(OrvEventParams* params, ULONG* cookie, OrvInParams* rip = nullptr,
                      const std::wstring& url = kRoot, const std::wstring& item = L"ChangeCount",
                      const std::wstring& args = L"", OrvOutParams* out = nullptr) {
        OrvBstr u = Bstr(url), i = Bstr(item), a = Bstr(args);
        OrvReplyRecord local;
        // A caller that does not look at the reply gets a local record, since the call is always
        // given one to fill.
        OrvOutParams* reply = out ? out : local.get();
        const HRESULT hr =
            helper->ExecuteSubscribe(rip, reply, params, u.get(), i.get(), a.get(), cookie);
        return hr;
    }
    HRESULT Unsubscribe(ULONG cookie, OrvInParams* rip = nullptr) {
        OrvReplyRecord out;
        const HRESULT hr = helper->ExecuteUnsubscribe(rip, out.get(), cookie);
        return hr;
    }

    OrvComPtr<IOrvHelper> helper;
};

TEST_F(SimSubscription, NewEventsInAnyLogOfTheControllerAreTold) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams params = SinkParams(sink.get(), 42, 0);
    ULONG cookie = 0;
    OrvReplyRecord out;
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie, nullptr, kRoot, L"ChangeCount", L"", out.get()));
    EXPECT_EQ(S_OK, out->hr);
    EXPECT_EQ(VT_EMPTY, out->data.vt);
    EXPECT_NE(0u, cookie);
    // One reference is the test's own, the other the subscription's. The count going back to 1 is
    // how the tests see that a sink was let go.
    EXPECT_EQ(2, sink->References());

    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 1; }));
    EXPECT_EQ(S_OK, sink->Events()[0].hr);
    // Only events since the subscription count: 1, although the log already held one posted event
    // and its history.
    EXPECT_EQ(L"-ChangeCount 1 -Url /c1/EVENTLOGS/1 -SeqNo 302", sink->Events()[0].text);
    EXPECT_EQ(42u, sink->Events()[0].userDef);

    // A log that did not exist yet counts from the end of its history.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(S_OK, Post(control.get(), kLog2));
    // The three events may come in one, two or three notifications, so their counts are added up
    // instead of the notifications. The loop starts at 1 to leave out the one for log 1.
    // "-ChangeCount " has 13 characters, so the number starts at offset 13, and wcstoul stops at
    // the blank after it.
    ASSERT_TRUE(WaitFor([&] {
        const auto events = sink->Events();
        ULONG told = 0;
        for (std::size_t i = 1; i < events.size(); ++i) {
            told += std::wcstoul(events[i].text.c_str() + 13, nullptr, 10);
        }
        return told == 3;
    }));
    const auto events = sink->Events();
    EXPECT_EQ(L"-ChangeCount", events.back().text.substr(0, 12));
    // Log 2 was created with 300 events, so the three new ones are 301 to 303, and the last
    // notification names 303.
    EXPECT_EQ(L"-Url /c1/EVENTLOGS/2 -SeqNo 303",
              events.back().text.substr(events.back().text.find(L"-Url")));

    // Other controllers' events are not told; clearing adds nothing.
    const std::size_t told = sink->Events().size();
    ASSERT_EQ(S_OK, Post(control.get(), L"/c2/EVENTLOGS/1"));
    ASSERT_EQ(S_OK, Execute(helper.get(), nullptr, L"SET", kRoot, L"ClearLog", L"").methodHr);
    // Waiting until the simulator is idle gives an unwanted notification the time to arrive.
    // Without it the unchanged count would prove nothing.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(told, sink->Events().size());

    ASSERT_EQ(S_OK, Unsubscribe(cookie));
    // Checked without waiting: a synchronous unsubscribe has released the sink by the time it
    // returns.
    EXPECT_EQ(1, sink->References());
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(told, sink->Events().size());
}

TEST_F(SimSubscription, NotificationsComeNoOftenerThanThePollTime) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    // The last argument is the poll time of 300 ms. The first event is told without others being
    // collected, and the next ones wait for the time to pass.
    OrvEventParams params = SinkParams(sink.get(), 1, 300);
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie));
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 1; }));
    // Five more in quick succession arrive together, one poll time later.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 2; }));
    const auto events = sink->Events();
    // Event 302 was told first; the five after it are 303 to 307, and only the last number is
    // named.
    EXPECT_EQ(L"-ChangeCount 5 -Url /c1/EVENTLOGS/1 -SeqNo 307", events[1].text);
    // One millisecond less than the poll time allows for rounding between the clocks.
    EXPECT_GE(events[1].at - events[0].at, std::chrono::milliseconds(299));
    ASSERT_EQ(S_OK, Unsubscribe(cookie));
}

TEST_F(SimSubscription, EverySubscriptionHasItsOwnCookieAndCount) {
    OrvComPtr<RecordingSink> first = RecordingSink::Create(), second = RecordingSink::Create();
    OrvEventParams p1 = SinkParams(first.get(), 1, 0), p2 = SinkParams(second.get(), 2, 0);
    ULONG c1 = 0, c2 = 0;
    ASSERT_EQ(S_OK, Subscribe(&p1, &c1));
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    // The second subscription is made after event 302 and must not be told of it. Its count is 1
    // for event 303, while the first reaches 2, in one notification or in two.
    ASSERT_EQ(S_OK, Subscribe(&p2, &c2));
    EXPECT_NE(c1, c2);
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return second->Events().size() == 1; }));
    ASSERT_TRUE(WaitFor([&] {
        ULONG n = 0;
        for (const auto& e : first->Events()) n += std::wcstoul(e.text.c_str() + 13, nullptr, 10);
        return n == 2;
    }));
    EXPECT_EQ(L"-ChangeCount 1 -Url /c1/EVENTLOGS/1 -SeqNo 303", second->Events()[0].text);
    EXPECT_EQ(2u, second->Events()[0].userDef);
    ASSERT_EQ(S_OK, Unsubscribe(c1));
    ASSERT_EQ(S_OK, Unsubscribe(c2));
}

TEST_F(SimSubscription, UnknownCookiesAndBadRecordsAreRefused) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    ULONG cookie = 0;
    OrvEventParams params = SinkParams(sink.get(), 1, 0);
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie));

    // The next number was not handed out, so it is unknown although a subscription exists. The
    // text names both the cookie and the controller.
    EXPECT_EQ(E_INVALIDARG, Unsubscribe(cookie + 1));
    EXPECT_EQ(L"OrvControllerSim: no subscription with cookie " + std::to_wstring(cookie + 1) +
                  L" on controller \"c1\"",
              ErrorOf(helper.get()));
    // Cookies are a helper's own: another controller's helper knows none.
    OrvComPtr<IOrvHelper> other = HelperOf(L"/c2/EVENTLOGS/1");
    OrvReplyRecord out;
    EXPECT_EQ(E_INVALIDARG, other->ExecuteUnsubscribe(nullptr, out.get(), cookie));
    // The refusal is in the reply record as well as in the return value.
    EXPECT_EQ(E_INVALIDARG, out->hr);

    // A real interface id, but not the sink's, so the check has to compare the id and not just
    // look for null.
    const IID callbackIid = IID_IOrvEventCallback;
    // Each row takes a good record and spoils one thing. In the last two rows the record stays
    // good and the URL is what is wrong. The same code comes back for all of them, so the text is
    // what tells them apart.
    const struct {
        const char* what;
        std::function<void(OrvEventParams&)> change;
        std::wstring url;
        HRESULT hr;
        std::wstring text;
    } cases[] = {
        {"sink id", [&](OrvEventParams& p) { p.riid = const_cast<GUID*>(&callbackIid); }, kRoot,
         E_INVALIDARG, L"OrvControllerSim: pRep->riid must name IOrvEventSink"},
        {"null id", [](OrvEventParams& p) { p.riid = nullptr; }, kRoot, E_INVALIDARG,
         L"OrvControllerSim: pRep->riid must name IOrvEventSink"},
        {"type", [](OrvEventParams& p) { p.subscriptionType = 1; }, kRoot, E_INVALIDARG,
         L"OrvControllerSim: subscription type 1 is not supported; NewEventAllLogs (0) is"},
        {"no sink", [](OrvEventParams& p) { p.pSink = nullptr; }, kRoot, E_INVALIDARG,
         L"OrvControllerSim: pRep->pSink is null"},
        {"log url", [](OrvEventParams&) {}, kLog1, E_INVALIDARG,
         L"OrvControllerSim: a ChangeCount subscription is made on the logs root "
         L"/<controller>/EVENTLOGS, not on \"/c1/EVENTLOGS/1\""},
        {"other controller", [](OrvEventParams&) {}, L"/c2/EVENTLOGS", E_INVALIDARG,
         L"OrvControllerSim: URL \"/c2/EVENTLOGS\" names controller \"c2\"; this helper serves "
         L"\"c1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrvEventParams p = SinkParams(sink.get(), 1, 0);
        c.change(p);
        // A marker that stays in place only if a refused call does not write the cookie at all,
        // not even as 0.
        ULONG written = 0xdeadbeef;
        EXPECT_EQ(c.hr, Subscribe(&p, &written, nullptr, c.url));
        EXPECT_EQ(0xdeadbeefu, written);
        EXPECT_EQ(c.text, ErrorOf(helper.get()));
    }
    EXPECT_EQ(E_INVALIDARG, Subscribe(nullptr, &cookie));
    EXPECT_EQ(L"OrvControllerSim: ExecuteSubscribe needs the subscription record pRep",
              ErrorOf(helper.get()));
    // The record is a good one, so the missing cookie pointer is the only thing left to refuse.
    EXPECT_EQ(E_POINTER, Subscribe(&params, nullptr));
    EXPECT_EQ(L"OrvControllerSim: ExecuteSubscribe needs a cookie pointer", ErrorOf(helper.get()));
    EXPECT_EQ(2, sink->References());  // only the one good subscription holds it
    ASSERT_EQ(S_OK, Unsubscribe(cookie));
    EXPECT_EQ(1, sink->References());
}

TEST_F(SimSubscription, ASinkMayUnsubscribeItselfFromOnEvent) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    ULONG cookie = 0;
    // Atomic, because the sink may be called on another thread than the one that waits here. It
    // starts with a failure code so that the wait cannot end before the call was made.
    std::atomic<HRESULT> unsubscribed{E_UNEXPECTED};
    // The unsubscribe is made while the notification is still being delivered. It must not wait
    // for that delivery to end, or the two would block each other. The cookie is already set,
    // since the first event is posted only after Subscribe has returned.
    sink->onEvent = [&](const ReceivedEvent&) { unsubscribed = Unsubscribe(cookie); };
    OrvEventParams params = SinkParams(sink.get(), 1, 0);
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie));
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_TRUE(WaitFor([&] { return unsubscribed.load() == S_OK; }));
    ASSERT_EQ(S_OK, Post(control.get(), kLog1));
    ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
    EXPECT_EQ(1u, sink->Events().size());
    // The sink may still be in use when its own unsubscribe returns, so its release is waited for
    // and not expected at once.
    EXPECT_TRUE(WaitFor([&] { return sink->References() == 1; }));
}

TEST_F(SimSubscription, AsynchronousSubscribeAndUnsubscribeAnswerThroughOnResult) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    OrvInParams rip = AsyncParams(callback.get(), 8);
    OrvEventParams params = SinkParams(sink.get(), 1, 0);
    ULONG cookie = 0;
    // With a callback in the request record, S_OK means accepted and the result follows through
    // OnResult.
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie, &rip));
    EXPECT_NE(0u, cookie);  // written at once
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(S_OK, callback->Results()[0].hr);
    EXPECT_EQ(VT_EMPTY, callback->Results()[0].vt);
    EXPECT_EQ(8u, callback->Results()[0].userDef);
    // The same record is used again with another mark, after the first answer has come. The marks
    // 8 and 9 tell which request each result belongs to.
    rip.userDef = 9;
    ASSERT_EQ(S_OK, Unsubscribe(cookie, &rip));
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 2; }));
    EXPECT_EQ(9u, callback->Results()[1].userDef);
    EXPECT_EQ(1, sink->References());
}

TEST_F(SimSubscription, TheHelperTakesItsSubscriptionsWithIt) {
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams params = SinkParams(sink.get(), 1, 0);
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, Subscribe(&params, &cookie));
    EXPECT_EQ(2, sink->References());
    // The subscription is still open here. Releasing the helper has to end it and let go of the
    // sink, which the next check sees without waiting.
    helper.reset();
    EXPECT_EQ(1, sink->References());
    // A new helper of the controller knows no old cookie.
    helper = HelperOf(kLog1.c_str());
    // Unsubscribe works on the fixture's helper, which is now the new one. The old cookie is
    // unknown to it, although both serve the same controller.
    EXPECT_EQ(E_INVALIDARG, Unsubscribe(cookie));
}

}  // namespace
