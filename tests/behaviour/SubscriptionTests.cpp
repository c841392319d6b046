// Subscribing to new events: the checks, what reaches the helper, and the
// client's cookie variable.
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

// Exercises Subscribe and Unsubscribe through the accessor's second interface, with a fake
// connection in place of the helper. A call passes the accessor's own checks first, then goes to
// the helper, whose method can fail by itself or deliver a controller's reply. The tests follow
// each of these endings to the returned code, the error text, the callback and the cookie. The
// recurring rule is that the callback hears of refusals and helper failures, but not of a wrong
// callback id or of a synchronous controller failure.
const HRESULT kControllerFailure = static_cast<HRESULT>(0x80040888);
// Preset in the cookie variable, so that a failed call can be shown not to have written to it.
const ULONG kUntouched = 0xdeadbeef;

class Subscription : public ::testing::Test {
protected:
    void Bind() {
        OrvBstr u = OrvBstr::Copy(L"/ctrl1/EVENTLOGS/1");
        ASSERT_EQ(S_OK, accessor->Init(u.get()));
    }
    // Another interface of the same object, so errors raised through it are read back from the
    // accessor, and a later Bind takes effect for it too.
    OrvComPtr<IOrvSubscribe> Subscriber() {
        OrvComPtr<IOrvSubscribe> s;
        EXPECT_EQ(S_OK, accessor->QueryInterface(IID_IOrvSubscribe, s.put_void()));
        return s;
    }

    FakeConnection connection;
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    GUID callbackIid = IID_IOrvEventCallback;
    GUID sinkIid = IID_IOrvEventSink;
};

TEST_F(Subscription, PassesTheClientsRecordsThroughToTheLogsRoot) {
    Bind();
    FakeReply reply;
    // A success code other than S_OK must come back unchanged and leave no error text.
    reply.replyHr = S_FALSE;
    reply.writeCookie = true;
    reply.cookieValue = 42;
    connection.ScriptReply(L"ExecuteSubscribe", reply);
    OrvInParams rip = {};
    rip.callType = Sync;
    OrvEventParams rep = {&sinkIid, nullptr, NewEventAllLogs, 250, 7, NoData};
    ULONG cookie = kUntouched;
    EXPECT_EQ(S_FALSE, Subscriber()->Subscribe(&rip, &rep, &cookie));
    EXPECT_EQ(42u, cookie);
    const auto calls = connection.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("ExecuteSubscribe", calls[0].method);
    // Addresses are compared, not contents: the helper gets the client's own records and cookie
    // variable, so the 42 it writes lands directly with the client.
    EXPECT_EQ(&rip, calls[0].rip);
    EXPECT_EQ(&rep, calls[0].pRep);
    EXPECT_EQ(&cookie, calls[0].cookie);
    // The accessor is bound to /ctrl1/EVENTLOGS/1, but the request drops the last segment and
    // names the root of the logs.
    EXPECT_EQ(L"/ctrl1/EVENTLOGS", calls[0].url);
    EXPECT_EQ(L"ChangeCount", calls[0].item);
    // The arguments are an empty string, not a null pointer.
    EXPECT_FALSE(calls[0].argsNull);
    EXPECT_EQ(L"", calls[0].args);
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
}

// Rows pile up faults to fix the order of the checks: callback id, binding, cookie, record, sink
// id, type. The first row is wrong in all of these and is refused for its callback id. Each row
// fails, which is why the cookie must stay untouched throughout.
TEST(SubscriptionChecks, RefusalsAndFailures) {
    GUID callbackIid = IID_IOrvEventCallback;
    GUID sinkIid = IID_IOrvEventSink;
    GUID wrongCallbackIid = IID_IOrvEventSink;
    struct Case {
        const char* name;
        bool bound;
        bool withCallback;
        GUID* callbackRiid;
        bool nullCookie;
        bool nullRep;
        GUID* sinkRiid;
        ULONG type;
        FakeReply reply;
        // Sync in each row: an asynchronous call would return S_OK without waiting for the
        // controller's refusal.
        OrvCallType callType;
        HRESULT expected;
        std::wstring message;
        bool colon;           // a message of ours, not the helper's or controller's
        // False in three rows: the two with a bad callback id, where the callback is not used, and
        // the controller's refusal, which the synchronous caller already gets as the return value.
        bool notified;
        bool reachesHelper;
    };
    FakeReply ok;
    FakeReply helperFails = FakeReply::MethodFails(E_ACCESSDENIED);
    FakeReply controllerFails = FakeReply::Text(L"no such log", kControllerFailure);
    // A null record gives E_INVALIDARG here, but a null cookie gives E_POINTER; with both null the
    // cookie wins. The type is unsigned, yet the message prints it as signed, so 0xFFFFFFFF
    // appears as -1.
    const Case cases[] = {
        {"wrong callback id", false, true, &wrongCallbackIid, true, true, nullptr, 1, ok, Sync,
         E_INVALIDARG, L"", true, false, false},
        {"null callback id", true, true, nullptr, false, false, &sinkIid, 0, ok, Sync,
         E_INVALIDARG, L"", true, false, false},
        {"unbound comes before the cookie", false, true, &callbackIid, true, false, &sinkIid, 0,
         ok, Sync, E_ABORT, L"Subscribe. Object used uninitialized", true, true, false},
        {"null cookie and null record", true, true, &callbackIid, true, true, nullptr, 0, ok,
         Sync, E_POINTER, L"", true, true, false},
        {"null record", true, true, &callbackIid, false, true, nullptr, 0, ok, Sync,
         E_INVALIDARG, L"", true, true, false},
        {"sink named with the callback's id", true, true, &callbackIid, false, false,
         &callbackIid, 0, ok, Sync, E_INVALIDARG, L"Subscribe. Wrong event-callback riid", true,
         true, false},
        {"sink named with a null id", true, true, &callbackIid, false, false, nullptr, 0, ok,
         Sync, E_INVALIDARG, L"Subscribe. Wrong event-callback riid", true, true, false},
        {"wrong sink id wins over the type", true, true, &callbackIid, false, false,
         &callbackIid, 1, ok, Sync, E_INVALIDARG, L"Subscribe. Wrong event-callback riid", true,
         true, false},
        {"unsupported type", true, true, &callbackIid, false, false, &sinkIid, 1, ok, Sync,
         E_INVALIDARG, L"Subscribe - Subscription type 1 not supported", true, true, false},
        {"negative type", true, true, &callbackIid, false, false, &sinkIid, 0xFFFFFFFF, ok, Sync,
         E_INVALIDARG, L"Subscribe - Subscription type -1 not supported", true, true, false},
        {"helper fails", true, true, &callbackIid, false, false, &sinkIid, 0, helperFails, Sync,
         E_ACCESSDENIED, L"helper refuses", false, true, true},
        {"controller refuses a synchronous call", true, true, &callbackIid, false, false,
         &sinkIid, 0, controllerFails, Sync, kControllerFailure, L"no such log", false, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so the number of calls starts at 0 and no scripted reply is left from
        // the row before.
        FakeConnection fresh;
        // Scripted for each row, though only the one where the helper's method fails may show this
        // text.
        fresh.ScriptHelperErrorInfo(true, L"helper refuses");
        fresh.ScriptReply(L"ExecuteSubscribe", c.reply);
        OrvComPtr<IOrvEventLog> a = NewAccessor();
        if (c.bound) {
            OrvBstr u = OrvBstr::Copy(L"/ctrl1/EVENTLOGS/1");
            ASSERT_EQ(S_OK, a->Init(u.get()));
        }
        OrvComPtr<IOrvSubscribe> s;
        ASSERT_EQ(S_OK, a->QueryInterface(IID_IOrvSubscribe, s.put_void()));
        auto cb = RecordingCallback::Create();
        OrvInParams rip = {};
        rip.riid = c.callbackRiid;
        rip.pCallback = c.withCallback ? cb.get() : nullptr;
        rip.callType = c.callType;
        rip.userDef = 99;
        OrvEventParams rep = {c.sinkRiid, nullptr, c.type, 0, 0, data};
        ULONG cookie = kUntouched;
        EXPECT_EQ(c.expected,
                  s->Subscribe(&rip, c.nullRep ? nullptr : &rep, c.nullCookie ? nullptr : &cookie));
        EXPECT_EQ(kUntouched, cookie);
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(a.get()), c.message, {c.colon}));
        const auto results = cb->Results();
        // ASSERT, because results[0] is read next and must exist.
        ASSERT_EQ(c.notified ? 1u : 0u, results.size());
        if (c.notified) {
            EXPECT_EQ(c.expected, results[0].hr);
            // The callback gets the same text as a client that asks the accessor, together with
            // the userDef value set above.
            EXPECT_EQ(*ErrorTextOf(a.get()), results[0].text);
            EXPECT_EQ(99u, results[0].userDef);
        }
        EXPECT_EQ(c.reachesHelper ? 1u : 0u, fresh.Calls().size());
    }
}

TEST_F(Subscription, NullSinkIsPassedOnAndAsynchronousCallsReturnAtOnce) {
    Bind();
    // A synchronous call would return this failure. The asynchronous one returns S_OK with no
    // error text, although the request has already gone out.
    connection.ScriptReply(L"ExecuteSubscribe", FakeReply::Text(L"late", kControllerFailure));
    OrvInParams rip = {&callbackIid, callback.get(), Async, 0, 0, 0, 0};
    // The sink's id is checked but its pointer is not: null goes on to the helper.
    OrvEventParams rep = {&sinkIid, nullptr, NewEventAllLogs, 0, 0, data};
    ULONG cookie = kUntouched;
    EXPECT_EQ(S_OK, Subscriber()->Subscribe(&rip, &rep, &cookie));
    EXPECT_EQ(1u, connection.Calls().size());
    EXPECT_EQ(0u, callback->Results().size());
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
}

TEST_F(Subscription, Unsubscribe) {
    OrvComPtr<IOrvSubscribe> s = Subscriber();
    OrvInParams rip = {&callbackIid, callback.get(), Sync, 0, 5, 0, 0};
    EXPECT_EQ(E_ABORT, s->Unsubscribe(&rip, 3));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                               L"Unsubscribe. Object used uninitialized", {true}));
    EXPECT_EQ(1u, callback->Results().size());

    GUID wrong = IID_IOrvEventSink;
    OrvInParams wrongRip = {&wrong, callback.get(), Sync, 0, 5, 0, 0};
    // The accessor is still unbound, so E_INVALIDARG instead of E_ABORT shows that the callback id
    // is checked first. The count of results stays at 1 because a callback with a wrong id is not
    // used.
    EXPECT_EQ(E_INVALIDARG, s->Unsubscribe(&wrongRip, 3));
    EXPECT_EQ(1u, callback->Results().size());

    Bind();
    FakeReply answer;
    answer.replyHr = S_FALSE;
    connection.ScriptReply(L"ExecuteUnsubscribe", answer);
    // Neither a null parameter record nor a cookie of 0 is refused; both reach the helper as they
    // are.
    EXPECT_EQ(S_FALSE, s->Unsubscribe(nullptr, 0));
    auto calls = connection.Calls();
    // Only this call is recorded, so the two refused ones above never reached the helper.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("ExecuteUnsubscribe", calls[0].method);
    EXPECT_EQ(nullptr, calls[0].rip);
    EXPECT_EQ(0u, calls[0].dw);

    connection.ScriptReply(L"ExecuteUnsubscribe", FakeReply::Text(L"unknown cookie",
                                                                   kControllerFailure));
    EXPECT_EQ(kControllerFailure, s->Unsubscribe(&rip, 77));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"unknown cookie", {false}));
    EXPECT_EQ(77u, connection.Calls().back().dw);
    // Still the one result from the unbound call: the controller's refusal adds none, while the
    // helper's failure below brings the total to 2.
    EXPECT_EQ(1u, callback->Results().size());

    connection.ScriptReply(L"ExecuteUnsubscribe", FakeReply::MethodFails(E_UNEXPECTED));
    EXPECT_EQ(E_UNEXPECTED, s->Unsubscribe(&rip, 78));
    ASSERT_EQ(2u, callback->Results().size());
    EXPECT_EQ(E_UNEXPECTED, callback->Results()[1].hr);
}

}  // namespace
