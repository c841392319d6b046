// Live events: Subscribe with a callback, the connection point's OnEvent,
// WaitForEvents, delivery while the thread pumps its messages, losses,
// Unsubscribe and the reader's release. Every event must arrive on this
// thread, once, in sequence order.
#include "AutomationFixture.h"
#include "OrvEventLogAuto_idl.h"
#include "RecordingReceiver.h"

#include <vector>

namespace autotest {
namespace {

// Both ends are included, and a last below first gives an empty list.
std::vector<LONG> Range(LONG first, LONG last) {
    std::vector<LONG> numbers;
    for (LONG n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

// Lets the thread's messages run for about ms milliseconds, as an Office
// application's message loop does between macros.
void PumpMessages(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        // Returns at the first message or when the rest of the time is over. now is read once per
        // round and is below end here, so the difference cannot wrap. The queue is then emptied,
        // because this wait does not wake again for messages it has already reported.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

// Adds two receivers to the reader's fixture: callback goes to Subscribe and sink to the
// connection point, so a test can tell which of the two ways an event took.
class Subscription : public ReaderTest {
protected:
    // Waits with WaitForEvents until count events have been delivered or
    // five seconds have passed; returns what the calls said they delivered.
    LONG WaitFor(std::size_t count, const RecordingReceiver& receiver) {
        LONG delivered = 0;
        const ULONGLONG end = GetTickCount64() + 5000;
        while (receiver.calls.size() < count && GetTickCount64() < end) {
            // Waits in slices of half a second, so that the receiver's count and the deadline are
            // looked at in between. One slice may run past the deadline.
            const Outcome waited = Call(reader.get(), L"WaitForEvents", {500});
            EXPECT_EQ(S_OK, waited.hr) << testing::PrintToString(waited.description);
            // Counts events and not calls: an event that goes to both receivers adds 1.
            delivered += waited.Long();
        }
        return delivered;
    }

    DWORD Advise(IDispatch* sink) {
        OrvComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(S_OK, reader.As(IID_IConnectionPointContainer, &container));
        OrvComPtr<IConnectionPoint> point;
        EXPECT_EQ(S_OK, container->FindConnectionPoint(DIID__IOrvEventLogReaderEvents,
                                                       point.put()));
        // EXPECT does not leave the function, so a missing point must be caught before it is used.
        // The 0 returned stands for no connection.
        if (!point) return 0;
        IID iid = {};
        EXPECT_EQ(S_OK, point->GetConnectionInterface(&iid));
        EXPECT_TRUE(IsEqualIID(DIID__IOrvEventLogReaderEvents, iid));
        DWORD cookie = 0;
        EXPECT_EQ(S_OK, point->Advise(sink, &cookie));
        // Kept so that a test can call Unadvise with the cookie on the same point.
        point_ = point;
        return cookie;
    }

    OrvComPtr<IConnectionPoint> point_;
    RecordingReceiver callback;
    RecordingReceiver sink;
};

TEST_F(Subscription, TheCallbacksDefaultMemberGetsEachNewEventOnThisThread) {
    OpenReader();
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    // The history before Subscribe is not news.
    EXPECT_EQ(0, Call(reader.get(), L"WaitForEvents", {50}).Long());
    Post(1);
    Post(2);
    Post(3);
    // All three are in the log before the wait begins, and one call delivers them all.
    EXPECT_EQ(3, Call(reader.get(), L"WaitForEvents", {5000}).Long());
    EXPECT_EQ(Range(301, 303), callback.Sequences());
    for (const auto& call : callback.calls) {
        // A callback is a function object to the reader, which calls its default member and needs
        // no name for it.
        EXPECT_EQ(DISPID_VALUE, call.id);
        EXPECT_EQ(DISPATCH_METHOD, call.flags);
        EXPECT_EQ(GetCurrentThreadId(), call.thread);
    }
    // Nothing twice.
    EXPECT_EQ(0, Call(reader.get(), L"WaitForEvents", {100}).Long());
    EXPECT_EQ(3u, callback.calls.size());
    // Reading leaves delivery alone and the other way round.
    EXPECT_EQ(0, Get(reader.get(), L"Position").Long());
}

TEST_F(Subscription, TheConnectionPointFiresOnEventBesideTheCallback) {
    OpenReader();
    const DWORD cookie = Advise(&sink);
    ASSERT_NE(0u, cookie);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    Post(1);
    // The callback gets the same event, but the call reports one event delivered.
    EXPECT_EQ(1, WaitFor(1, sink));
    ASSERT_EQ(1u, sink.calls.size());
    EXPECT_EQ(1, sink.calls[0].id);  // OnEvent
    EXPECT_EQ(301, sink.calls[0].sequence);
    EXPECT_EQ(GetCurrentThreadId(), sink.calls[0].thread);
    EXPECT_EQ(std::vector<LONG>{301}, callback.Sequences());

    ASSERT_EQ(S_OK, point_->Unadvise(cookie));
    // The cookie was used up by the first Unadvise, so the second finds no connection.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point_->Unadvise(cookie));
    // Only the test's own reference is left: the reader released the sink at Unadvise and not at
    // its own end.
    EXPECT_EQ(1u, sink.References());
    Post(2);
    // WaitFor looks at the total, and the callback already has 301, so 2 means one more event.
    EXPECT_EQ(1, WaitFor(2, callback));
    EXPECT_EQ(1u, sink.calls.size());
}

TEST_F(Subscription, WithoutACallbackOnlyTheConnectionPointIsCalled) {
    OpenReader();
    Advise(&sink);
    // Without an argument there is no callback, but delivery starts all the same.
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe").hr);
    Post(1);
    Post(2);
    EXPECT_EQ(2, WaitFor(2, sink));
    EXPECT_EQ(Range(301, 302), sink.Sequences());
}

TEST_F(Subscription, GeneratedEventsArriveOnceAndInOrder) {
    OpenReader();
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    OrvBstr log = OrvBstr::Copy(url.c_str());
    ASSERT_EQ(S_OK, control->StartGenerator(log.get(), 500));
    const LONG delivered = WaitFor(150, callback);
    // Events made after the last wait stay undelivered, so the checks below go by what the
    // receiver got and not by what the log holds.
    ASSERT_EQ(S_OK, control->StopGenerator(log.get()));
    // One wait may deliver several events at once, so the count can end above 150.
    ASSERT_GE(callback.calls.size(), 150u);
    EXPECT_EQ(static_cast<LONG>(callback.calls.size()), delivered);
    const std::vector<LONG> seen = callback.Sequences();
    // However many came, they must run on from 301 without a gap or a repeat: 160 calls would be
    // 301 to 460.
    EXPECT_EQ(Range(301, 300 + static_cast<LONG>(seen.size())), seen);
    EXPECT_EQ(0, Get(reader.get(), L"Lost").Long());
}

TEST_F(Subscription, EventsLostToAnOverwriteAreCounted) {
    OpenReader();
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    Post(1);
    // Event 301 is delivered before the log shrinks, so the loss is counted from a known place.
    EXPECT_EQ(1, Call(reader.get(), L"WaitForEvents", {5000}).Long());
    SetCapacity(5);
    for (int i = 0; i < 20; ++i) Post(2);  // 302..321, of which 317..321 are kept
    EXPECT_EQ(5, Call(reader.get(), L"WaitForEvents", {5000}).Long());
    std::vector<LONG> expected = {301};
    for (LONG n : Range(317, 321)) expected.push_back(n);
    EXPECT_EQ(expected, callback.Sequences());
    // 302 to 316 were overwritten before delivery: 316 - 302 + 1 = 15.
    EXPECT_EQ(15, Get(reader.get(), L"Lost").Long());
}

TEST_F(Subscription, EventsArriveWhileTheThreadPumpsItsMessages) {
    OpenReader();
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    Post(1);
    Post(2);
    // WaitForEvents is not called in this test: the message loop alone must bring the events.
    const ULONGLONG end = GetTickCount64() + 5000;
    while (callback.calls.size() < 2 && GetTickCount64() < end) PumpMessages(50);
    EXPECT_EQ(Range(301, 302), callback.Sequences());
    // at throws if no call arrived, where an index in brackets would read past the end.
    EXPECT_EQ(GetCurrentThreadId(), callback.calls.at(0).thread);
}

TEST_F(Subscription, NothingArrivesAfterUnsubscribe) {
    OpenReader();
    Advise(&sink);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    Post(1);
    EXPECT_EQ(1, WaitFor(1, callback));
    // A notification may be on its way: it is dropped.
    Post(2);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Unsubscribe").hr);
    // Unsubscribe gave the callback back at once, without waiting for the notification of event
    // 302.
    EXPECT_EQ(1u, callback.References());
    Post(3);
    PumpMessages(200);
    EXPECT_EQ(0, Call(reader.get(), L"WaitForEvents", {100}).Long());
    EXPECT_EQ(std::vector<LONG>{301}, callback.Sequences());
    // The sink is still advised, yet it gets nothing either: Unsubscribe stops delivery for both
    // ways.
    EXPECT_EQ(std::vector<LONG>{301}, sink.Sequences());
    // Unsubscribe again ends nothing and fails nothing; a new subscription
    // starts after the newest event.
    EXPECT_EQ(S_OK, Call(reader.get(), L"Unsubscribe").hr);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    Post(4);
    EXPECT_EQ(1, WaitFor(2, callback));
    // 302 and 303 were posted around the pause and are not made up for by the new subscription.
    EXPECT_EQ((std::vector<LONG>{301, 304}), callback.Sequences());
}

TEST_F(Subscription, ACallbackMayUnsubscribe) {
    OpenReader();
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    // The hook runs inside the reader's own call to the callback, so the subscription ends in the
    // middle of a delivery.
    callback.onCall = [&] { EXPECT_EQ(S_OK, Call(reader.get(), L"Unsubscribe").hr); };
    Post(1);
    Post(2);
    Post(3);
    // All three events were waiting, but the rest of the batch is dropped once the first call has
    // unsubscribed.
    EXPECT_EQ(1, Call(reader.get(), L"WaitForEvents", {5000}).Long());
    EXPECT_EQ(std::vector<LONG>{301}, callback.Sequences());
}

TEST_F(Subscription, ReleasingTheReaderEndsDelivery) {
    OpenReader();
    Advise(&sink);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    EXPECT_LT(1u, callback.References());
    // A connection point may keep its container alive, so it must go before the reader for the
    // next line to be the last release.
    point_.reset();
    reader.reset();
    // The reader let go of both receivers.
    EXPECT_EQ(1u, callback.References());
    EXPECT_EQ(1u, sink.References());
    Post(1);
    // Gives a notification that is still under way the time to arrive, so that the empty lists
    // below mean something.
    PumpMessages(200);
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(Subscription, TheContainerHasOnePointThatRefusesWhatCannotReceive) {
    OrvComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, reader.As(IID_IConnectionPointContainer, &container));
    OrvComPtr<IConnectionPoint> point;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IDispatch, point.put()));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__IOrvEventLogReaderEvents, point.put()));
    OrvComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(S_OK, point->GetConnectionPointContainer(back.put()));
    EXPECT_EQ(container.get(), back.get());
    // The container's one point, also by enumeration, and the class it
    // belongs to for hosts that look the source interface up.
    OrvComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(S_OK, container->EnumConnectionPoints(points.put()));
    // Room for two, so that a second point would be seen: Next must fetch one and say with S_FALSE
    // that there are no more.
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(S_FALSE, points->Next(2, listed, &fetched));
    ASSERT_EQ(1u, fetched);
    IID listedIid = {};
    EXPECT_EQ(S_OK, listed[0]->GetConnectionInterface(&listedIid));
    EXPECT_TRUE(IsEqualIID(DIID__IOrvEventLogReaderEvents, listedIid));
    // Next hands out a reference with each point, which the caller must release.
    listed[0]->Release();
    // The count may be null only because a single element is asked for.
    EXPECT_EQ(S_FALSE, points->Next(1, listed, nullptr));
    OrvComPtr<IProvideClassInfo> classInfo;
    ASSERT_EQ(S_OK, reader.As(IID_IProvideClassInfo, &classInfo));
    OrvComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, classInfo->GetClassInfo(coclass.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualCLSID(CLSID_Reader, attr->guid));
    // The attributes belong to the type information and must be given back to it, not freed.
    coclass->ReleaseTypeAttr(attr);

    OrvComPtr<IUnknown> notADispatch;
    ASSERT_EQ(S_OK, control.As(IID_IUnknown, &notADispatch));
    // Starts at 7 so that the refusal can be seen to set it to 0.
    DWORD cookie = 7;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(notADispatch.get(), &cookie));
    EXPECT_EQ(0u, cookie);
}

}  // namespace
}  // namespace autotest
