// The request cycle of the count, buffer-size and clear requests: what is
// sent, the order of the checks, the endings and the callback.
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

// The top bit is set, so this is a negative HRESULT, which FAILED accepts. The tests expect it
// back unchanged, which tells the controller's own verdict apart from codes the accessor makes
// itself, such as E_FAIL or E_ABORT.
const HRESULT kControllerFailure = static_cast<HRESULT>(0x80040777);

// One request operation under test, called uniformly.
struct Operation {
    const char* name;
    const wchar_t* verb;
    const wchar_t* item;
    const wchar_t* sentUrl;       // on an accessor bound to /ctrl1/EVENTLOGS/1
    const wchar_t* unboundText;   // message of the binding check
    // S_OK doubles as the marker that NullOutPointer reads to skip the two clear requests.
    HRESULT nullOut;              // result for a null out-pointer (S_OK: no out-pointer)
    // False for the clear requests, whose replies carry nothing to read: tests then leave out the
    // checks on a returned number and on unpacking failures.
    bool unpacksCount;
    HRESULT (*call)(IOrvEventLog*, OrvInParams*, LONG*);
};

// The rows differ where the operations do: a null out-pointer gives E_POINTER for the event count
// but E_INVALIDARG for the buffer size. ClearAllLogs sends the same verb and item as ClearLog, and
// only its URL, cut back to the logs root, sets the two apart.
const Operation kOperations[] = {
    {"GetNumberOfEvents", L"GET", L"NoOfEvents", L"/ctrl1/EVENTLOGS/1",
     L"GetNumberOfEvents. Use of helper before initialized", E_POINTER, true,
     [](IOrvEventLog* a, OrvInParams* rip, LONG* out) { return a->GetNumberOfEvents(rip, out); }},
    {"GetLogBufferSize", L"GET", L"BufSize", L"/ctrl1/EVENTLOGS/1",
     L"GetLogBufferSize. Use of helper before initialized", E_INVALIDARG, true,
     [](IOrvEventLog* a, OrvInParams* rip, LONG* out) { return a->GetLogBufferSize(rip, out); }},
    {"ClearLog", L"SET", L"ClearLog", L"/ctrl1/EVENTLOGS/1",
     L"ClearLog. Use of helper before initialized", S_OK, false,
     [](IOrvEventLog* a, OrvInParams* rip, LONG*) { return a->ClearLog(rip); }},
    {"ClearAllLogs", L"SET", L"ClearLog", L"/ctrl1/EVENTLOGS",
     L"ClearAllLogs. Use of helper before initialized", S_OK, false,
     [](IOrvEventLog* a, OrvInParams* rip, LONG*) { return a->ClearAllLogs(rip); }},
};

// Runs every test once per row of kOperations. The accessor starts unbound, so a test about the
// binding check simply leaves out Bind(). Members are built in the order declared and destroyed in
// reverse, so the fake connection exists before the accessor and outlives it.
class RequestCycle : public ::testing::TestWithParam<Operation> {
protected:
    // A failed ASSERT here leaves only Bind(), not the test that called it.
    void Bind() {
        OrvBstr u = OrvBstr::Copy(L"/ctrl1/EVENTLOGS/1");
        ASSERT_EQ(S_OK, accessor->Init(u.get()));
    }
    HRESULT Call(OrvInParams* rip, LONG* out) { return GetParam().call(accessor.get(), rip, out); }
    // The record holds plain pointers into the fixture, so it must not outlive the test. A null
    // riid argument selects the correct id; a test that wants a null id in the record has to set
    // the field afterwards.
    OrvInParams WithCallback(OrvCallType type, GUID* riid = nullptr) {
        OrvInParams rip = {};
        rip.riid = riid ? riid : &callbackIid;
        rip.pCallback = callback.get();
        rip.callType = type;
        rip.userDef = 0x5eed;
        return rip;
    }

    FakeConnection connection;
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    GUID callbackIid = IID_IOrvEventCallback;
    // A number that no scripted reply contains, so finding it unchanged proves that the call wrote
    // nothing to the out-pointer.
    LONG value = 0x5a5a;
};

TEST_P(RequestCycle, SendsItsRequestWithTheCallersInParams) {
    const Operation& op = GetParam();
    Bind();
    // One text serves all four operations: the buffer size, too, is read from "-NoOfEvents".
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 3"));
    OrvInParams rip = {};
    rip.callType = Sync;
    EXPECT_EQ(S_OK, Call(&rip, &value));
    EXPECT_EQ(S_OK, Call(nullptr, &value));
    const auto calls = connection.Calls();
    ASSERT_EQ(2u, calls.size());
    for (const auto& call : calls) {
        EXPECT_EQ("Execute", call.method);
        EXPECT_EQ(op.verb, call.verb);
        EXPECT_EQ(op.sentUrl, call.url);
        EXPECT_EQ(op.item, call.item);
        // The empty argument is a string of length zero, never null.
        EXPECT_FALSE(call.argsNull);
        EXPECT_EQ(L"", call.args);
    }
    // Compared by address: the helper gets the caller's own record, and a null one is passed on as
    // null.
    EXPECT_EQ(&rip, calls[0].rip);
    EXPECT_EQ(nullptr, calls[1].rip);
    if (op.unpacksCount) {
        EXPECT_EQ(3, value);
    }
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
}

TEST_P(RequestCycle, WrongCallbackIdComesFirstAndIsNotNotified) {
    GUID wrong = IID_IOrvEventSink;
    for (GUID* riid : {&wrong, static_cast<GUID*>(nullptr)}) {
        OrvInParams rip = WithCallback(Sync);
        // Set here and not through WithCallback(), which would replace the null id by the correct
        // one.
        rip.riid = riid;
        // Unbound and with a null out-pointer: the callback check still wins.
        EXPECT_EQ(E_INVALIDARG, Call(&rip, nullptr));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
    }
    EXPECT_EQ(0u, callback->Results().size());
    // Without a callback, the id is not looked at.
    OrvInParams rip = {};
    rip.riid = &wrong;
    rip.callType = Sync;
    // The wrong id is passed over, so the call gets as far as the binding check and fails there.
    EXPECT_EQ(E_ABORT, Call(&rip, &value));
}

TEST_P(RequestCycle, UnboundComesBeforeTheOutPointerAndIsNotified) {
    const Operation& op = GetParam();
    OrvInParams rip = WithCallback(Sync);
    EXPECT_EQ(E_ABORT, Call(&rip, nullptr));
    const auto text = ErrorTextOf(accessor.get());
    EXPECT_TRUE(IsLocatedError(text, op.unboundText, {true}));
    const auto results = callback->Results();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(E_ABORT, results[0].hr);
    EXPECT_EQ(VT_BSTR, results[0].vt);
    // The callback receives the same text that the accessor keeps as its error text.
    EXPECT_EQ(*text, results[0].text);
    EXPECT_EQ(0x5eedu, results[0].userDef);
    // The notification is made on the calling thread, and it has already arrived when the call
    // returns.
    EXPECT_EQ(GetCurrentThreadId(), results[0].threadId);
    EXPECT_TRUE(connection.Calls().empty());
    // A null in-params record: the failure comes back only as the result.
    EXPECT_EQ(E_ABORT, Call(nullptr, &value));
    // Still the one result of the first call: without a record there is no callback to tell.
    EXPECT_EQ(1u, callback->Results().size());
}

TEST_P(RequestCycle, NullOutPointer) {
    const Operation& op = GetParam();
    if (op.nullOut == S_OK) GTEST_SKIP() << "no out-pointer";
    Bind();
    // Even for an asynchronous call this check fails at once: the code is both returned and given
    // to the callback, and no request is sent.
    OrvInParams rip = WithCallback(Async);
    EXPECT_EQ(op.nullOut, Call(&rip, nullptr));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
    ASSERT_EQ(1u, callback->Results().size());
    EXPECT_EQ(op.nullOut, callback->Results()[0].hr);
    EXPECT_TRUE(connection.Calls().empty());
}

TEST_P(RequestCycle, HelperFailureUsesTheHelpersTextAndIsNotified) {
    Bind();
    for (bool offersBase : {true, false}) {
        SCOPED_TRACE(offersBase ? "helper offers its error text" : "helper has no IOrvBase");
        connection.ScriptHelperErrorInfo(offersBase, L"helper says no");
        // Here the helper's method itself fails, which is notified. A reply that arrives with a
        // negative hr is a different ending and is not, as ControllerVerdictOfASynchronousReply
        // shows.
        connection.ScriptReply(L"", FakeReply::MethodFails(E_ACCESSDENIED));
        OrvInParams rip = WithCallback(Sync);
        // Emptied in each round, so that the count of one below belongs to this round alone.
        callback->Clear();
        EXPECT_EQ(E_ACCESSDENIED, Call(&rip, &value));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                                   offersBase ? L"helper says no" : L"", {false}));
        ASSERT_EQ(1u, callback->Results().size());
        EXPECT_EQ(E_ACCESSDENIED, callback->Results()[0].hr);
        EXPECT_EQ(0x5a5a, value);
    }
}

TEST_P(RequestCycle, AsynchronousCallsReturnAtOnceAndWriteNothing) {
    Bind();
    // The reply carries both a count and a failure, so if the call waited for it, the result, the
    // value or the error text would show it.
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 9", kControllerFailure));
    // Both numbers are handled as asynchronous, though each is only a cast to the enum. Both
    // requests are still sent, hence the two recorded calls below.
    for (int callType : {0, 7}) {
        OrvInParams rip = WithCallback(static_cast<OrvCallType>(callType));
        EXPECT_EQ(S_OK, Call(&rip, &value));
    }
    EXPECT_EQ(0x5a5a, value);
    EXPECT_EQ(0u, callback->Results().size());
    EXPECT_EQ(2u, connection.Calls().size());
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
}

TEST_P(RequestCycle, ControllerVerdictOfASynchronousReply) {
    const Operation& op = GetParam();
    Bind();
    OrvInParams rip = WithCallback(Sync);

    // Success codes pass through.
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 7", S_FALSE));
    // S_FALSE is a success code: the count 7 is still unpacked, and the caller gets S_FALSE back,
    // not S_OK.
    EXPECT_EQ(S_FALSE, Call(&rip, &value));
    if (op.unpacksCount) {
        EXPECT_EQ(7, value);
    }
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));

    // A negative hr: the controller's text, no unpack, no callback.
    value = 0x5a5a;
    connection.ScriptReply(L"", FakeReply::Text(L"controller is busy", kControllerFailure));
    EXPECT_EQ(kControllerFailure, Call(&rip, &value));
    EXPECT_EQ(0x5a5a, value);
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"controller is busy", {false}));

    // Only the hr is set, so there is no controller text to quote and the fixed message takes its
    // place.
    FakeReply empty;
    empty.replyHr = kControllerFailure;
    connection.ScriptReply(L"", empty);
    EXPECT_EQ(kControllerFailure, Call(&rip, &value));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                               L"Controller error, no errinfo available; ", {false}));
    // Covers all three calls above: a synchronous verdict, good or bad, comes back only as the
    // result.
    EXPECT_EQ(0u, callback->Results().size());
}

TEST_P(RequestCycle, UnpackFailureOfASynchronousReply) {
    const Operation& op = GetParam();
    if (!op.unpacksCount) GTEST_SKIP() << "nothing to unpack";
    Bind();
    OrvInParams rip = WithCallback(Sync);
    FakeReply number;
    number.kind = ReplyKind::I4;
    number.i4 = 5;
    connection.ScriptReply(L"", number);
    EXPECT_EQ(E_FAIL, Call(&rip, &value));
    // The message names UnpackNumberOfEvents for the buffer size as well, since both requests
    // share that unpacking step.
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                               L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR",
                               {true, false}));
    // A well-formed text with the wrong keyword fails even for GetLogBufferSize, whose request
    // item is "BufSize".
    connection.ScriptReply(L"", FakeReply::Text(L"-BufSize 5"));
    EXPECT_EQ(E_FAIL, Call(&rip, &value));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true, false}));
    EXPECT_EQ(0x5a5a, value);
    EXPECT_EQ(0u, callback->Results().size());
}

// The operation name becomes part of the test name, so it must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Operations, RequestCycle, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestUrl, RebindingMovesLaterRequestsToTheNewLog) {
    FakeConnection connection;
    auto accessor = NewAccessor();
    OrvBstr first = OrvBstr::Copy(L"/c1/EVENTLOGS/A");
    OrvBstr second = OrvBstr::Copy(L"/c1/EVENTLOGS/B");
    ASSERT_EQ(S_OK, accessor->Init(first.get()));
    ASSERT_EQ(S_OK, accessor->Init(second.get()));
    ASSERT_EQ(S_OK, accessor->ClearLog(nullptr));
    ASSERT_EQ(S_OK, accessor->ClearAllLogs(nullptr));
    const auto calls = connection.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(L"/c1/EVENTLOGS/B", calls[0].url);
    // The logs root is the bound URL without its last segment, so it is the same for A and B.
    EXPECT_EQ(L"/c1/EVENTLOGS", calls[1].url);
    // Both URLs name controller c1, so the second Init keeps the helper that the first one had
    // created.
    EXPECT_EQ(1, connection.CreateHelperCalls());
}

// An empty controller name leaves two slashes in front, and both must survive the cut:
// "//EVENTLOGS/x" becomes "//EVENTLOGS".
TEST(RequestUrl, LogsRootOfAnEmptyControllerName) {
    FakeConnection connection;
    auto accessor = NewAccessor();
    OrvBstr u = OrvBstr::Copy(L"//EVENTLOGS/x");
    ASSERT_EQ(S_OK, accessor->Init(u.get()));
    ASSERT_EQ(S_OK, accessor->ClearAllLogs(nullptr));
    EXPECT_EQ(L"//EVENTLOGS", connection.Calls().at(0).url);
}

}  // namespace
