// Injected faults as a client sees them through the accessor: the HRESULT
// and the error text of each, how many requests they hit and where.
#include "SimTestSupport.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <functional>

namespace {

using namespace simtest;
using orvtest::ErrorTextOf;
using orvtest::IsLocatedError;

// Plants faults in the simulated controller through its control interface, sends requests through
// an accessor and checks the HRESULT and error text that come back. The fixture connects the
// accessor to this log before a test plants anything, so its own connection is not hit. Inject
// ties a fault to the item name of a request, and matching requests count it down, so the steps
// run in the order inject, call, read the error text. The table of operations lets the first two
// tests repeat these steps for several requests.
const std::wstring kLog = L"/ctrl1/EVENTLOGS/1";
// The top bit is set, so as an HRESULT the value is negative and counts as a failure. The literal
// itself is unsigned, hence the cast.
const HRESULT kOffline = static_cast<HRESULT>(0x80040201);

class SimFault : public SimulatorTest {
protected:
    // The base class goes first, since Inject needs the control interface inherited from it. Both
    // pointers refer to one accessor object; subscribe is a second interface of it.
    void SetUp() override {
        SimulatorTest::SetUp();
        accessor = orvtest::NewAccessor();
        OrvBstr url = Bstr(kLog);
        ASSERT_EQ(S_OK, accessor->Init(url.get()));
        ASSERT_EQ(S_OK, accessor.As(IID_IOrvSubscribe, &subscribe));
    }
    void TearDown() override {
        subscribe.reset();
        accessor.reset();
        SimulatorTest::TearDown();
    }
    // A positive count lets the fault hit that many requests, while 0 keeps it until ClearFaults.
    // The default url is the controller of kLog; a null url ties the fault to no controller. A
    // null text is handed over as an empty OrvBstr.
    HRESULT Inject(const wchar_t* item, OrvSimFaultKind kind, HRESULT hr, const wchar_t* text,
                   ULONG count = 0, const wchar_t* url = L"/ctrl1") {
        OrvBstr i = Bstr(item), u = url ? Bstr(url) : OrvBstr();
        OrvBstr t = text ? Bstr(text) : OrvBstr();
        return control->InjectFault(u.get(), i.get(), kind, hr, t.get(), count);
    }

    OrvComPtr<IOrvEventLog> accessor;
    OrvComPtr<IOrvSubscribe> subscribe;
};

struct Operation {
    const char* name;
    // Faults are matched by this item of the request, not by the client method: GetLogBufferSize
    // is faulted as BufSize.
    const wchar_t* item;
    std::function<HRESULT(IOrvEventLog*, IOrvSubscribe*)> call;
};

// ClearLog and ClearAllLogs share one item, so a fault left over from one row would hit the next.
// The tests inject with a count of 1 and use it up within the row.
const Operation kOperations[] = {
    {"GetNumberOfEvents", L"NoOfEvents",
     [](IOrvEventLog* a, IOrvSubscribe*) {
         LONG n = 0;
         return a->GetNumberOfEvents(nullptr, &n);
     }},
    {"GetLogBufferSize", L"BufSize",
     [](IOrvEventLog* a, IOrvSubscribe*) {
         LONG n = 0;
         return a->GetLogBufferSize(nullptr, &n);
     }},
    {"ClearLog", L"ClearLog", [](IOrvEventLog* a, IOrvSubscribe*) { return a->ClearLog(nullptr); }},
    {"ClearAllLogs", L"ClearLog",
     [](IOrvEventLog* a, IOrvSubscribe*) { return a->ClearAllLogs(nullptr); }},
    {"GetEnumEvents2", L"Log",
     [](IOrvEventLog* a, IOrvSubscribe*) {
         OrvRetrievalParams p = {};
         p.noOfElts = 5;
         OrvComPtr<IEnumEvents> e;
         return a->GetEnumEvents2(nullptr, EventLogRetrievalMode_LIFO, &p, e.put());
     }},
    {"Subscribe", L"ChangeCount",
     [](IOrvEventLog*, IOrvSubscribe* s) {
         OrvComPtr<RecordingSink> sink = RecordingSink::Create();
         OrvEventParams p = SinkParams(sink.get(), 1, 0);
         ULONG cookie = 0;
         const HRESULT hr = s->Subscribe(nullptr, &p, &cookie);
         // A subscription that succeeded is taken back so that no round leaves one behind. The
         // result of Subscribe was stored before, so this call cannot mask it.
         if (SUCCEEDED(hr)) s->Unsubscribe(nullptr, cookie);
         return hr;
     }},
};

TEST_F(SimFault, AFailingMethodReachesTheClientWithItsTextAndHresult) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // The count of 1 splits the round in two: the first call takes the fault, and the second
        // must succeed. That one is compared with 0 because success codes are zero or positive, so
        // S_FALSE passes too.
        ASSERT_EQ(S_OK, Inject(op.item, OrvSimFault_MethodFails, kOffline, L"controller offline", 1));
        EXPECT_EQ(kOffline, op.call(accessor.get(), subscribe.get()));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"controller offline", {false}));
        // Used up: the next request is served.
        EXPECT_LE(0, op.call(accessor.get(), subscribe.get()));
    }
}

// Here the failure travels in the reply instead of the method's own return value. For a
// synchronous call the accessor must turn it into the same kind of result, with the injected
// HRESULT and text.
TEST_F(SimFault, AFailingReplyReachesTheClientWithItsTextAndHresult) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        ASSERT_EQ(S_OK, Inject(op.item, OrvSimFault_ReplyFails, kOffline, L"buffer locked", 1));
        EXPECT_EQ(kOffline, op.call(accessor.get(), subscribe.get()));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"buffer locked", {false}));
        // Without a text the accessor says so itself.
        ASSERT_EQ(S_OK, Inject(op.item, OrvSimFault_ReplyFails, kOffline, nullptr, 1));
        EXPECT_EQ(kOffline, op.call(accessor.get(), subscribe.get()));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                                   L"Controller error, no errinfo available; ", {false}));
    }
    // A success code in the reply is the operation's result.
    ASSERT_EQ(S_OK, Inject(L"ClearLog", OrvSimFault_ReplyFails, S_FALSE, nullptr, 1));
    // S_FALSE can be injected only into a reply; for a failing method the simulator refuses it, as
    // BadFaultsAreRefused shows.
    EXPECT_EQ(S_FALSE, accessor->ClearLog(nullptr));
}

TEST_F(SimFault, AMalformedReplyFailsTheUnpack) {
    // Each row spoils the reply in its own way: a key that ends in z, no text at all, and a wrong
    // count. In the last one \"2,1\" announces two records, but only the one with -SQN 4 follows.
    const struct {
        const wchar_t* item;
        const wchar_t* reply;
        std::function<HRESULT(IOrvEventLog*)> call;
        const wchar_t* message;
    } cases[] = {
        {L"NoOfEvents", L"-NoOfEventz 5",
         [](IOrvEventLog* a) {
             LONG n = 0;
             return a->GetNumberOfEvents(nullptr, &n);
         },
         L""},
        {L"BufSize", nullptr,
         [](IOrvEventLog* a) {
             LONG n = 0;
             // The expected message names UnpackNumberOfEvents because a buffer size comes back
             // under the same key as an event count, such as \"-NoOfEvents 1000\".
             return a->GetLogBufferSize(nullptr, &n);
         },
         L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR"},
        {L"Log", L"-NoMess,All 2,1\t-SQN 4\t",
         [](IOrvEventLog* a) {
             OrvRetrievalParams p = {};
             OrvComPtr<IEnumEvents> e;
             return a->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, &p, e.put());
         },
         L"UnpackEnumEvents - Mismatch in number of elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.item));
        // For this kind the text argument is the reply itself, and S_OK makes the request look
        // successful, so that the failure can come only from unpacking.
        ASSERT_EQ(S_OK, Inject(c.item, OrvSimFault_MalformedReply, S_OK, c.reply, 1));
        EXPECT_EQ(E_FAIL, c.call(accessor.get()));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), c.message, {true, false}));
    }
}

TEST_F(SimFault, AFaultedAsynchronousReplyReachesTheCallback) {
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    ASSERT_EQ(S_OK, Inject(L"NoOfEvents", OrvSimFault_ReplyFails, kOffline, L"busy", 1));
    OrvInParams rip = AsyncParams(callback.get(), 31);
    LONG n = 0;
    // The call succeeds although a fault is waiting, because the fault sits in the reply and that
    // goes to the callback later.
    ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(&rip, &n));
    // An assertion that stops the test, since the lines below index the first result.
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(kOffline, callback->Results()[0].hr);
    // The callback gets the injected text unchanged, while the text the accessor reports itself,
    // further down, is checked as a located error.
    EXPECT_EQ(L"busy", callback->Results()[0].text);
    EXPECT_EQ(31u, callback->Results()[0].userDef);
    // A failing method fails the call at once, and the accessor tells the
    // callback itself, on the calling thread.
    ASSERT_EQ(S_OK, Inject(L"NoOfEvents", OrvSimFault_MethodFails, kOffline, L"down", 1));
    EXPECT_EQ(kOffline, accessor->GetNumberOfEvents(&rip, &n));
    // No waiting is needed here: the accessor has called the callback before the failed call
    // returns, which the thread id below confirms.
    ASSERT_EQ(2u, callback->Results().size());
    EXPECT_EQ(kOffline, callback->Results()[1].hr);
    EXPECT_EQ(GetCurrentThreadId(), callback->Results()[1].threadId);
    EXPECT_TRUE(IsLocatedError(callback->Results()[1].text, L"down", {false}));
    // The one reference left is the test's own. The wait allows for a release that comes after the
    // result was recorded.
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimFault, UnsubscribeAndConnectionFaults) {
    ASSERT_EQ(S_OK, Inject(L"ExecuteUnsubscribe", OrvSimFault_MethodFails, kOffline, L"no", 1));
    // This test has made no subscription. The injected failure is the expected result, whatever
    // the cookie.
    EXPECT_EQ(kOffline, subscribe->Unsubscribe(nullptr, 0));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"no", {false}));

    const struct {
        OrvSimFaultKind kind;
        const wchar_t* text;
    } cases[] = {{OrvSimFault_MethodFails, L"cannot reach ctrl1"},
                 {OrvSimFault_ReplyFails, L"ctrl1 refuses"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        ASSERT_EQ(S_OK, Inject(L"CreateHelper", c.kind, kOffline, c.text, 1));
        // The fixture's accessor is already connected, so a fresh one is needed in each round to
        // run into the fault on CreateHelper. After the failed Init the same object must still be
        // able to connect.
        OrvComPtr<IOrvEventLog> late = orvtest::NewAccessor();
        OrvBstr url = Bstr(kLog);
        EXPECT_EQ(kOffline, late->Init(url.get()));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(late.get()),
                                   L" COrvEventLog::Init - Failed connect to controller", {true}));
        EXPECT_EQ(S_OK, late->Init(url.get()));  // the fault was used up
    }
}

TEST_F(SimFault, FaultsHitTheirControllerAndCountDown) {
    ASSERT_EQ(S_OK, Inject(L"NoOfEvents", OrvSimFault_MethodFails, kOffline, L"x", 2, L"/ctrl2"));
    LONG n = 0;
    // This request must not use up the fault either: both hits are still there for the two calls
    // on ctrl2 below, and the third call is served.
    EXPECT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &n));  // ctrl1 is not hit
    OrvComPtr<IOrvEventLog> other = orvtest::NewAccessor();
    OrvBstr url = Bstr(L"/ctrl2/EVENTLOGS/A");
    ASSERT_EQ(S_OK, other->Init(url.get()));
    EXPECT_EQ(kOffline, other->GetNumberOfEvents(nullptr, &n));
    EXPECT_EQ(kOffline, other->GetNumberOfEvents(nullptr, &n));
    EXPECT_EQ(S_OK, other->GetNumberOfEvents(nullptr, &n));
    // Without a controller and a count, until cleared.
    ASSERT_EQ(S_OK, Inject(L"BufSize", OrvSimFault_MethodFails, kOffline, L"y", 0, nullptr));
    // Three failures here and one on the other controller show that the fault neither runs out nor
    // belongs to one controller.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kOffline, other->GetLogBufferSize(nullptr, &n));
    EXPECT_EQ(kOffline, accessor->GetLogBufferSize(nullptr, &n));
    ASSERT_EQ(S_OK, control->ClearFaults());
    EXPECT_EQ(S_OK, accessor->GetLogBufferSize(nullptr, &n));
}

TEST_F(SimFault, BadFaultsAreRefused) {
    // Each row breaks one rule: an unknown item, an unknown kind, a success code for a failing
    // method, and a URL without its leading slash.
    const struct {
        const wchar_t* item;
        OrvSimFaultKind kind;
        HRESULT hr;
        const wchar_t* url;
        std::wstring text;
    } cases[] = {
        {L"Count", OrvSimFault_MethodFails, kOffline, nullptr,
         L"OrvControllerSim: no fault can be injected for \"Count\"; the items are NoOfEvents, "
         L"BufSize, ClearLog, Log, ChangeCount, ExecuteUnsubscribe and CreateHelper"},
        {L"Log", static_cast<OrvSimFaultKind>(3), kOffline, nullptr,
         L"OrvControllerSim: unknown fault kind 3"},
        {L"Log", OrvSimFault_MethodFails, S_FALSE, nullptr,
         L"OrvControllerSim: a failing method needs a negative HRESULT"},
        {L"Log", OrvSimFault_MethodFails, kOffline, L"ctrl1",
         L"OrvControllerSim: bad URL \"ctrl1\"; expected /<controller>/EVENTLOGS/<log> or "
         L"/<controller>/EVENTLOGS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(E_INVALIDARG, Inject(c.item, c.kind, c.hr, L"t", 0, c.url));
        EXPECT_EQ(c.text, ErrorOf(control.get()));
    }
    LONG n = 0;
    EXPECT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &n));
}

}  // namespace
