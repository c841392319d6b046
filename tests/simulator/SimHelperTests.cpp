// The helper answering requests directly, as a client of the connection
// component sees it: reply texts, the default history, clearing, refused
// requests and their error texts, and one helper per controller.
#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimModel.h"
#include "SimReplyText.h"
#include "SimTestSupport.h"
#include "tests/support/OrvTestHelpers.h"

#include <set>
#include <thread>

namespace {

using namespace simtest;

// Talks to the simulator's helper without an accessor in between and compares the raw replies and
// error texts. A test gets the helper from a log's URL and sends a verb, URL, item and argument
// text through Execute; the Answer holds the method's HRESULT, the one in the reply, and the
// returned value. The control interface works on the same state, so events posted there show up in
// the helper's replies. The numbers build on a new log's 300 events: the first one posted gets
// sequence number 301.
const std::wstring kLog1 = L"/c1/EVENTLOGS/1";
const std::wstring kLog2 = L"/c1/EVENTLOGS/2";

class SimHelper : public SimulatorTest {};

TEST_F(SimHelper, ANewLogHoldsItsHistoryInABufferOfTheDefaultSize) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog1.c_str());
    ASSERT_TRUE(helper);
    OrvInParams rip = {};
    rip.callType = Sync;
    // An arbitrary mark that the reply must carry back unchanged. The second request passes no
    // parameters and gets 0.
    rip.userDef = 4711;
    const Answer count = Execute(helper.get(), &rip, L"GET", kLog1, L"NoOfEvents", L"");
    // Two results are checked because they are separate: the method can succeed while the reply
    // carries a failure.
    EXPECT_EQ(S_OK, count.methodHr);
    EXPECT_EQ(S_OK, count.replyHr);
    EXPECT_EQ(VT_BSTR, count.vt);
    EXPECT_EQ(L"-NoOfEvents 300", count.text);
    EXPECT_EQ(4711u, count.userDef);

    const Answer size = Execute(helper.get(), nullptr, L"GET", kLog1, L"BufSize", L"");
    EXPECT_EQ(S_OK, size.methodHr);
    // The buffer size is returned under the key NoOfEvents too, so only the item that was asked
    // for tells the two numbers apart.
    EXPECT_EQ(L"-NoOfEvents 1000", size.text);
    EXPECT_EQ(0u, size.userDef);
}

// Reads a whole new log, takes its creation time from the newest record, and computes the history
// again from the log's name and that time. The records must match text for text.
TEST_F(SimHelper, TheDefaultHistoryIsTheLogsDeterministicSeries) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog1.c_str());
    // The two clock readings enclose the creation of the log, which happens when the read below
    // first names it. An earlier request to Main in this test would break the lower bound.
    const ULONG before = orvsim::CurrentTime();
    const Answer answer = ReadLog(helper.get(), L"/c1/EVENTLOGS/Main", 0, 1000,
                                  EventLogRetrievalMode_FIFO);
    const ULONG after = orvsim::CurrentTime();
    const LogReply reply = ParseLogReply(answer.text);
    ASSERT_TRUE(reply.wellFormed) << Narrow(answer.text.substr(0, 200));
    // The read allows 1000 records, so all 300 fit into one reply and it is marked as the last.
    ASSERT_EQ(300u, reply.count);
    EXPECT_EQ(1, reply.last);

    // The newest event is stamped with the log's creation.
    const std::wstring& newest = reply.records.back();
    // The 11 is the length of \"-TimeStamp \" with its dash and space, so the number starts right
    // behind it; wcstoul stops at the first character that is not a digit.
    const ULONG created = std::wcstoul(newest.c_str() + newest.find(L"-TimeStamp ") + 11,
                                       nullptr, 10);
    EXPECT_LE(before, created);
    EXPECT_GE(after, created);
    // Name and creation time are the only inputs, which makes the series repeatable. Its 300
    // events have 299 gaps, so the first lies 299 spacings before this time.
    const std::vector<orvsim::Event> history = orvsim::DefaultHistory(L"Main", created);
    std::set<OrvElogType> types;
    std::set<OrvElogParamType> kinds;
    for (ULONG i = 0; i < 300; ++i) {
        // Sequence numbers start at 1 and the index at 0, so history[0] is formatted as number 1
        // and history[299] as number 300.
        EXPECT_EQ(orvsim::FormatRecord(history[i], i + 1), reply.records[i]) << i;
        types.insert(history[i].type);
        for (const auto& argument : history[i].arguments) kinds.insert(argument.kind);
    }
    // The history must contain three event types and three kinds of argument, so that a client
    // reading a new log meets them all.
    EXPECT_EQ(3u, types.size());
    EXPECT_EQ(3u, kinds.size());
    // Spread over the past hours.
    EXPECT_EQ(created - 299 * orvsim::kHistorySpacingSeconds, history.front().timeStamp);
    // Another log has a series of its own.
    EXPECT_NE(orvsim::FormatRecord(orvsim::DefaultHistory(L"Other", created)[5], 6),
              reply.records[5]);
}

TEST_F(SimHelper, EachControllerHasOneHelper) {
    OrvComPtr<IOrvHelper> a = HelperOf(L"/c1/EVENTLOGS/1");
    OrvComPtr<IOrvHelper> b = HelperOf(L"/c1/EVENTLOGS/other");
    OrvComPtr<IOrvHelper> c = HelperOf(L"/c2/EVENTLOGS/1");
    OrvComPtr<IOrvHelper> root = HelperOf(L"/c1/EVENTLOGS");
    ASSERT_TRUE(a && b && c && root);
    // Only the controller part of the URL picks the helper; another log, or no log at all, gives
    // the same pointer.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), root.get());
    EXPECT_NE(a.get(), c.get());
    // The same helper answers for its own interfaces and the control
    // interface.
    OrvComPtr<IOrvSimControl> control;
    ASSERT_EQ(S_OK, a.As(IID_IOrvSimControl, &control));
    OrvComPtr<IUnknown> identity, back;
    ASSERT_EQ(S_OK, a.As(IID_IUnknown, &identity));
    ASSERT_EQ(S_OK, control.As(IID_IUnknown, &back));
    // COM lets two pointers be compared for identity only through IUnknown, since other interfaces
    // of one object may have different addresses.
    EXPECT_EQ(identity.get(), back.get());
}

TEST_F(SimHelper, ClearLogActsOnOneLogAndTheLogsRootOnAll) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog1.c_str());
    ULONG seq = 0;
    ASSERT_EQ(S_OK, Post(control.get(), kLog1, ElogError, 5, &seq));
    EXPECT_EQ(301u, seq);
    ASSERT_EQ(S_OK, Post(control.get(), kLog2));
    ASSERT_EQ(S_OK, Post(control.get(), L"/c2/EVENTLOGS/1"));

    // Clearing has no value to return, so success comes with an empty variant instead of a text.
    Answer clear = Execute(helper.get(), nullptr, L"SET", kLog1, L"ClearLog", L"");
    EXPECT_EQ(S_OK, clear.methodHr);
    EXPECT_EQ(S_OK, clear.replyHr);
    EXPECT_EQ(VT_EMPTY, clear.vt);
    EXPECT_EQ(L"-NoOfEvents 0", Execute(helper.get(), nullptr, L"GET", kLog1, L"NoOfEvents", L"").text);
    // The second log still has its 300 events and the one posted above, so the first clear did not
    // reach it.
    EXPECT_EQ(L"-NoOfEvents 301", Execute(helper.get(), nullptr, L"GET", kLog2, L"NoOfEvents", L"").text);
    // An empty log still gives a well-formed reply: a count of 0, the mark for the last part, and
    // no records.
    EXPECT_EQ(L"-NoMess,All 0,1\t", ReadLog(helper.get(), kLog1, 0, -1, EventLogRetrievalMode_FIFO).text);

    // Without a log name the URL stands for all logs of this controller, and c2 is outside it.
    clear = Execute(helper.get(), nullptr, L"SET", L"/c1/EVENTLOGS", L"ClearLog", L"");
    EXPECT_EQ(S_OK, clear.methodHr);
    EXPECT_EQ(L"-NoOfEvents 0", Execute(helper.get(), nullptr, L"GET", kLog2, L"NoOfEvents", L"").text);
    // Another controller keeps its events, and numbers go on growing.
    OrvComPtr<IOrvHelper> other = HelperOf(L"/c2/EVENTLOGS/1");
    EXPECT_EQ(L"-NoOfEvents 301",
              Execute(other.get(), nullptr, L"GET", L"/c2/EVENTLOGS/1", L"NoOfEvents", L"").text);
    ASSERT_EQ(S_OK, Post(control.get(), kLog1, ElogWarning, 1, &seq));
    // Number 301 was cleared but is not given out again. The state below agrees: one event held,
    // the oldest is 302 and the next will be 303, with the capacity unchanged.
    EXPECT_EQ(302u, seq);
    ULONG count = 0, capacity = 0, oldest = 0, next = 0;
    OrvBstr url = Bstr(kLog1);
    ASSERT_EQ(S_OK, control->GetLogState(url.get(), &count, &capacity, &oldest, &next));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(1000u, capacity);
    EXPECT_EQ(302u, oldest);
    EXPECT_EQ(303u, next);
}

TEST_F(SimHelper, RefusedRequestsFailWithAClearTextAndNoReply) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog1.c_str());
    // The rows cover an unknown verb, the URL of another controller, an argument that is not a
    // number, and a URL that ends in a slash without a log name.
    const struct {
        const wchar_t *verb, *url, *item, *args;
        HRESULT hr;
        const wchar_t* text;
    } cases[] = {
        {L"DELETE", L"/c1/EVENTLOGS/1", L"ClearLog", L"", E_INVALIDARG,
         L"OrvControllerSim: unknown verb \"DELETE\"; the verbs are GET and SET"},
        {L"GET", L"/c2/EVENTLOGS/1", L"NoOfEvents", L"", E_INVALIDARG,
         L"OrvControllerSim: URL \"/c2/EVENTLOGS/1\" names controller \"c2\"; this helper serves "
         L"\"c1\""},
        {L"GET", L"/c1/EVENTLOGS/1", L"Log", L"-GTSeqNo x", E_INVALIDARG,
         L"OrvControllerSim: Log arguments \"-GTSeqNo x\": \"-GTSeqNo\" needs a sequence number "
         L"from 0 to 4294967295, not \"x\""},
        {L"SET", L"/c1/EVENTLOGS/", L"ClearLog", L"", E_INVALIDARG,
         L"OrvControllerSim: bad URL \"/c1/EVENTLOGS/\"; expected /<controller>/EVENTLOGS/<log> "
         L"or /<controller>/EVENTLOGS"},
    };
    EXPECT_EQ(std::nullopt, ErrorOf(helper.get()));  // never failed yet
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const Answer answer = Execute(helper.get(), nullptr, c.verb, c.url, c.item, c.args);
        EXPECT_EQ(c.hr, answer.methodHr);
        // The reply record must carry the failure as well, so that a caller who looks only there
        // does not take the request for a success.
        EXPECT_EQ(c.hr, answer.replyHr);
        EXPECT_EQ(VT_EMPTY, answer.vt);
        EXPECT_EQ(std::wstring(c.text), ErrorOf(helper.get()));
    }
    // Null strings are empty texts, and a missing reply record is refused.
    OrvReplyRecord out;
    // URL and item are null here too, yet the text is about the verb, so the verb is checked
    // before them.
    EXPECT_EQ(E_INVALIDARG, helper->Execute(nullptr, out.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(L"OrvControllerSim: unknown verb \"\"; the verbs are GET and SET", ErrorOf(helper.get()));
    OrvBstr verb = Bstr(L"GET"), url = Bstr(kLog1), item = Bstr(L"NoOfEvents");
    EXPECT_EQ(E_POINTER, helper->Execute(nullptr, nullptr, verb.get(), url.get(), item.get(), nullptr));
    EXPECT_EQ(L"OrvControllerSim: Execute needs a reply record", ErrorOf(helper.get()));
    // A success leaves the text as it was.
    EXPECT_EQ(S_OK, Execute(helper.get(), nullptr, L"GET", kLog1, L"NoOfEvents", L"").methodHr);
    // The error text therefore means something only right after a failure; it does not show
    // whether the latest call succeeded.
    EXPECT_EQ(L"OrvControllerSim: Execute needs a reply record", ErrorOf(helper.get()));
}

// Thread b fails after the main thread did, and both must still read their own text. Thread c has
// no failure and gets the text of b, the latest.
TEST_F(SimHelper, EachThreadReadsTheTextOfItsOwnLastFailure) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog1.c_str());
    auto failOn = [&](const wchar_t* verb) {
        EXPECT_EQ(E_INVALIDARG, Execute(helper.get(), nullptr, verb, kLog1, L"NoOfEvents", L"").methodHr);
    };
    const std::wstring textA = L"OrvControllerSim: unknown verb \"A\"; the verbs are GET and SET";
    const std::wstring textB = L"OrvControllerSim: unknown verb \"B\"; the verbs are GET and SET";
    failOn(L"A");
    std::optional<std::wstring> seenByB, seenByC;
    std::thread b([&] {
        orvtest::ComThread com;
        failOn(L"B");
        seenByB = ErrorOf(helper.get());
    });
    // Joining before reading makes sure that the failure of b has happened, and that its write to
    // seenByB is visible here.
    b.join();
    EXPECT_EQ(textA, ErrorOf(helper.get()));
    EXPECT_EQ(textB, seenByB);
    // A thread without a failure of its own reads the latest one.
    std::thread c([&] {
        orvtest::ComThread com;
        seenByC = ErrorOf(helper.get());
    });
    c.join();
    EXPECT_EQ(textB, seenByC);
}

TEST_F(SimHelper, CreateHelperRefusesWhatIsNotAControllerUrl) {
    OrvComPtr<IOrvHelperFactory> factory = NewFactory();
    OrvReplyRecord out;
    OrvBstr url = Bstr(L"ctrl1");
    // A pointer that is not null and is never followed. It lets the test see that a failed
    // CreateHelper sets the output to null instead of leaving it alone.
    IOrvHelper* helper = reinterpret_cast<IOrvHelper*>(0x1);
    EXPECT_EQ(E_INVALIDARG, factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvHelper,
                                                  reinterpret_cast<void**>(&helper)));
    EXPECT_EQ(nullptr, helper);
    EXPECT_EQ(E_INVALIDARG, out->hr);
    EXPECT_EQ(L"OrvControllerSim: bad URL \"ctrl1\"; expected /<controller>/EVENTLOGS/<log> or "
              L"/<controller>/EVENTLOGS",
              ErrorOf(factory.get()));
    EXPECT_EQ(E_POINTER, factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvHelper, nullptr));
    // Any of the helper's interfaces may be asked for.
    url = Bstr(kLog1);
    OrvComPtr<IOrvBase> base;
    EXPECT_EQ(S_OK, factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvBase, base.put_void()));
    EXPECT_TRUE(base);
    OrvComPtr<IUnknown> none;
    // The helper was found but does not offer the sink interface, which is one that clients
    // implement.
    EXPECT_EQ(E_NOINTERFACE,
              factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvEventSink, none.put_void()));
}

}  // namespace
