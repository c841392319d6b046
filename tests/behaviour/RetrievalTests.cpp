// Reading a batch of events from the controller: the request text, the order
// of the checks, and the synchronous and asynchronous endings.
#include "tests/support/EventRecords.h"
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvtest;

namespace {

// Drives the accessor's GetEnumEvents and GetEnumEvents2 against a fake connection that records
// requests and gives scripted replies. A test binds the accessor with Init, scripts what the item
// "Log" answers, makes the call, and then checks the returned code, the request sent, the caller's
// record and out-pointer, and the error text or callback results. Values such as 77 in bLast are
// planted beforehand, so that a write by the accessor can be told from no write.
const HRESULT kControllerFailure = static_cast<HRESULT>(0x80040999);
// Only compared, never dereferenced: being non-null, it shows whether a call left the out-pointer
// alone or set it to null. It is kept in raw pointers, since a smart pointer would try to release
// it.
const IEnumEvents* const kSentinel = reinterpret_cast<IEnumEvents*>(0x1234);

class Retrieval : public ::testing::Test {
protected:
    void Bind() {
        OrvBstr u = OrvBstr::Copy(L"/c1/EVENTLOGS/1");
        ASSERT_EQ(S_OK, accessor->Init(u.get()));
    }
    OrvRetrievalParams Params(ULONG mark, LONG count) {
        OrvRetrievalParams p = {};
        p.mark = mark;
        p.noOfElts = count;
        p.bLast = 77;
        return p;
    }

    FakeConnection connection;
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    GUID callbackIid = IID_IOrvEventCallback;
};

TEST_F(Retrieval, ArgumentTexts) {
    Bind();
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 0,1\t"));
    static const struct {
        ULONG mark;
        LONG count;
        int mode;
        const wchar_t* args;
    } cases[] = {
        {0, -1, EventLogRetrievalMode_FIFO, L"-GTSeqNo 0 -MaxNoMess -1 -Mode FIFO"},
        {4294967295u, 2147483647, EventLogRetrievalMode_LIFO,
         L"-GTSeqNo 4294967295 -MaxNoMess 2147483647 -Mode LIFO"},
        {12, 0, EventLogRetrievalMode_FIFO, L"-GTSeqNo 12 -MaxNoMess 0 -Mode FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.args));
        OrvRetrievalParams p = Params(c.mark, c.count);
        OrvComPtr<IEnumEvents> e;
        EXPECT_EQ(S_OK, accessor->GetEnumEvents2(nullptr, static_cast<OrvEventLogRetrievalMode>(c.mode),
                                                 &p, e.put()));
        const auto call = connection.Calls().back();
        EXPECT_EQ(L"GET", call.verb);
        EXPECT_EQ(L"/c1/EVENTLOGS/1", call.url);
        EXPECT_EQ(L"Log", call.item);
        EXPECT_EQ(c.args, call.args);
    }
    // 8 + 1 + 10 + 1 + 10 + 1 + 10 + 1 + 5 + 1 + 4 = 52. Both numbers have ten digits and counts
    // below -1 are refused, so no accepted call produces a longer text.
    EXPECT_EQ(52u, std::wstring(cases[1].args).size());
}

TEST_F(Retrieval, GetEnumEventsIsTheFifoRetrieval) {
    Bind();
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 1,0\t-SQN 8\t", S_FALSE));
    // Each call needs its own record, because a successful call writes to it: with a shared one
    // the second request would start after 8 instead of 5.
    OrvRetrievalParams a = Params(5, 10), b = Params(5, 10);
    OrvInParams rip = {};
    rip.callType = Sync;
    OrvComPtr<IEnumEvents> ea, eb;
    EXPECT_EQ(S_FALSE, accessor->GetEnumEvents(&rip, &a, ea.put()));
    EXPECT_EQ(S_FALSE, accessor->GetEnumEvents2(&rip, EventLogRetrievalMode_FIFO, &b, eb.put()));
    const auto calls = connection.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(calls[0].args, calls[1].args);
    EXPECT_EQ(&rip, calls[0].rip);
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    // S_FALSE counts as success: the reply is still unpacked, and the mark moves from 5 to 8, the
    // number of its one record.
    EXPECT_EQ(8u, a.mark);
}

// Rows combine several faults, and the expected code tells which check ran first: callback id,
// null pointers, binding, count, then mode. The first row is also unbound and has a null record,
// yet gives E_INVALIDARG and not E_POINTER or E_ABORT.
TEST_F(Retrieval, ChecksInOrder) {
    GUID wrong = IID_IOrvEventSink;
    struct Case {
        const char* name;
        bool bound;
        GUID* riid;
        bool nullParams, nullOut;
        LONG count;
        int mode;
        HRESULT hr;
        std::wstring message;
        // False only for the wrong callback id, where the callback is not used at all; the later
        // refusals are reported to it as well as returned.
        bool notified;
        // The out-pointer is set to null between the pointer checks and the binding check, so a
        // null record leaves it alone and an unbound accessor does not.
        bool outNulled;
    };
    const Case cases[] = {
        {"wrong callback id first", false, &wrong, true, false, -5, 9, E_INVALIDARG, L"", false,
         false},
        {"null out-pointer before the binding", false, &callbackIid, false, true, 0, 0, E_POINTER,
         L"", true, false},
        {"null record", true, &callbackIid, true, false, 0, 0, E_POINTER, L"", true, false},
        {"unbound", false, &callbackIid, false, false, -5, 9, E_ABORT,
         L"GetEnumEvents. Use of helper before initialized", true, true},
        {"count below -1 before the mode", true, &callbackIid, false, false, -2, 2, E_INVALIDARG,
         L"GetEnumEvents - Only the RetrieveOptimal retrieval mode is supported.", true, true},
        {"unsupported mode", true, &callbackIid, false, false, 3, 2, E_INVALIDARG,
         L"GetEnumEvents2 - Unsupported event log retrieval mode 2.", true, true},
        {"negative mode", true, &callbackIid, false, false, 3, -1, E_INVALIDARG,
         L"GetEnumEvents2 - Unsupported event log retrieval mode -1.", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new accessor for each row: the unbound rows need one without Init, and an earlier
        // error text cannot pass for this row's.
        OrvComPtr<IOrvEventLog> a = NewAccessor();
        if (c.bound) {
            OrvBstr u = OrvBstr::Copy(L"/c1/EVENTLOGS/1");
            ASSERT_EQ(S_OK, a->Init(u.get()));
        }
        callback->Clear();
        const size_t sentBefore = connection.Calls().size();
        OrvInParams rip = {c.riid, callback.get(), Sync, 0, 31, 0, 0};
        OrvRetrievalParams p = Params(4, c.count);
        IEnumEvents* out = const_cast<IEnumEvents*>(kSentinel);
        EXPECT_EQ(c.hr, a->GetEnumEvents2(&rip, static_cast<OrvEventLogRetrievalMode>(c.mode),
                                          c.nullParams ? nullptr : &p, c.nullOut ? nullptr : &out));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(a.get()), c.message, {true}));
        EXPECT_EQ(c.outNulled ? nullptr : kSentinel, out);
        EXPECT_EQ(c.notified ? 1u : 0u, callback->Results().size());
        EXPECT_EQ(sentBefore, connection.Calls().size());
        EXPECT_EQ(4u, p.mark);
        EXPECT_EQ(77, p.bLast);
    }
}

TEST_F(Retrieval, ConsecutiveBatchesFeedTheRecordBack) {
    Bind();
    connection.ScriptReply(L"Log",
                           FakeReply::Text(L"-NoMess,All 3,0\t-SQN 11\t-SQN 12\t-SQN 13\t"));
    // The mark goes in as 10 and comes back as 13, the number of the last record, so the same
    // record passed again asks for what follows. noOfElts stays 3 and limits the second batch too.
    OrvRetrievalParams p = Params(10, 3);
    OrvComPtr<IEnumEvents> e;
    ASSERT_EQ(S_OK, accessor->GetEnumEvents(nullptr, &p, e.put()));
    EXPECT_EQ(13u, p.mark);
    EXPECT_EQ(3, p.noOfElts);
    EXPECT_EQ(0, p.bLast);
    const auto records = DrainRecords(e.get());
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(11u, records[0].sequenceNumber);
    EXPECT_EQ(13u, records[2].sequenceNumber);
    ASSERT_EQ(S_OK, accessor->GetEnumEvents(nullptr, &p, e.put()));
    EXPECT_EQ(L"-GTSeqNo 13 -MaxNoMess 3 -Mode FIFO", connection.Calls().back().args);
}

TEST_F(Retrieval, AsynchronousCallLeavesEverythingForTheCallback) {
    Bind();
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 1,1\t-SQN 3\t"));
    for (int callType : {0, 7}) {
        OrvInParams rip = {&callbackIid, callback.get(), static_cast<OrvCallType>(callType), 0, 0,
                           0, 0};
        OrvRetrievalParams p = Params(2, 5);
        IEnumEvents* out = const_cast<IEnumEvents*>(kSentinel);
        EXPECT_EQ(S_OK, accessor->GetEnumEvents2(&rip, EventLogRetrievalMode_LIFO, &p, &out));
        EXPECT_EQ(nullptr, out);
        // A synchronous call would have moved the mark to 3, the number in the scripted reply.
        EXPECT_EQ(2u, p.mark);
        EXPECT_EQ(5, p.noOfElts);
        EXPECT_EQ(77, p.bLast);
    }
    EXPECT_EQ(0u, callback->Results().size());
}

// The callback is not cleared between the three steps, so the single result at the end proves that
// only the helper's own failure is reported to it. The other two failures show in the return value
// and the error text alone.
TEST_F(Retrieval, FailuresAfterTheRequest) {
    Bind();
    // In force for all three steps, so the first also shows that the reply's own text wins over
    // the helper's error information.
    connection.ScriptHelperErrorInfo(true, L"link down");
    OrvInParams rip = {&callbackIid, callback.get(), Sync, 0, 0, 0, 0};
    IEnumEvents* out = const_cast<IEnumEvents*>(kSentinel);

    connection.ScriptReply(L"Log", FakeReply::Text(L"log locked", kControllerFailure));
    OrvRetrievalParams p = Params(2, 5);
    EXPECT_EQ(kControllerFailure, accessor->GetEnumEvents(&rip, &p, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"log locked", {false}));
    EXPECT_EQ(2u, p.mark);
    EXPECT_EQ(0u, callback->Results().size());

    // The reply announces 2 records but holds 1. The mark stays 2 although that record has number
    // 3: a reply that fails to unpack leaves it unchanged.
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 2,0\t-SQN 3\t"));
    out = const_cast<IEnumEvents*>(kSentinel);
    EXPECT_EQ(E_FAIL, accessor->GetEnumEvents(&rip, &p, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                               L"UnpackEnumEvents - Mismatch in number of elements", {true, false}));
    EXPECT_EQ(2u, p.mark);
    EXPECT_EQ(0u, callback->Results().size());

    connection.ScriptReply(L"Log", FakeReply::MethodFails(E_ACCESSDENIED));
    out = const_cast<IEnumEvents*>(kSentinel);
    EXPECT_EQ(E_ACCESSDENIED, accessor->GetEnumEvents(&rip, &p, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"link down", {false}));
    ASSERT_EQ(1u, callback->Results().size());
    EXPECT_EQ(E_ACCESSDENIED, callback->Results()[0].hr);
}

TEST_F(Retrieval, TheEnumeratorOutlivesTheAccessor) {
    Bind();
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 1,1\t-SQN 3 -paramType S -params \"kept\"\t"));
    OrvRetrievalParams p = Params(0, -1);
    OrvComPtr<IEnumEvents> e;
    ASSERT_EQ(S_OK, accessor->GetEnumEvents(nullptr, &p, e.put()));
    // Drops the accessor before anything is read, so the enumerator must keep the records and
    // their text by itself.
    accessor.reset();
    const auto records = DrainRecords(e.get());
    ASSERT_EQ(1u, records.size());
    ASSERT_EQ(1u, records[0].arguments.size());
    EXPECT_EQ(L"kept", records[0].arguments[0].text);
}

}  // namespace
