// The settings a new simulator reads from the environment: the history,
// buffer size and generator of new logs and the fault plan, each value that is refused
// and its text, and a simulator that starts with them.
#include "simulator/OrvSimFaultPlan.h"
#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimModel.h"
#include "simulator/OrvSimSettings.h"
#include "SimTestSupport.h"
#include "tests/support/RecordingCallback.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <map>

namespace {

using namespace simtest;

// An environment of its own for each case.
orvsim::EnvironmentLookup Environment(std::map<std::wstring, std::wstring> variables) {
    // The map is captured by value, so the lookup keeps its own copy and outlives the temporary it
    // is usually made from. A name that is not in the map returns false and leaves *value as it
    // was. A name held with an empty text returns true, so a set but empty variable can be told
    // from an absent one.
    return [variables](const wchar_t* name, std::wstring* value) {
        auto found = variables.find(name);
        if (found == variables.end()) return false;
        *value = found->second;
        return true;
    };
}

TEST(SimSettings, WithoutVariablesTheDefaultsHold) {
    orvsim::Settings settings;
    std::wstring why = L"untouched";
    // The history is set but empty and the other variables are absent, and both count as not
    // given. On success the text must stay as the caller left it, which is why it starts with a
    // marker and not empty.
    EXPECT_EQ(S_OK, orvsim::ReadSettings(Environment({{L"ORVSIM_HISTORY", L""}}), &settings, &why));
    EXPECT_EQ(300u, settings.newLogs.historyEvents);
    EXPECT_EQ(1000u, settings.newLogs.capacity);
    EXPECT_EQ(0u, settings.newLogs.generatedPerSecond);
    EXPECT_TRUE(settings.faults.empty());
    EXPECT_EQ(L"untouched", why);
}

TEST(SimSettings, HistoryCapacityAndGenerator) {
    // The first two rows hold the lowest and highest values taken. The third shows that leading
    // zeros do not make a number octal: 00050 is 50, not 40.
    const struct {
        const wchar_t *history, *capacity, *generate;
        ULONG wantHistory, wantCapacity, wantGenerate;
    } cases[] = {
        {L"0", L"1", L"0", 0, 1, 0},
        {L"100000", L"1000000", L"10000", 100000, 1000000, 10000},
        {L"4294967295", L"00050", L"007", 4294967295u, 50, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.history) + " " + Narrow(c.capacity) + " " + Narrow(c.generate));
        orvsim::Settings settings;
        std::wstring why;
        ASSERT_EQ(S_OK, orvsim::ReadSettings(
                            Environment({{L"ORVSIM_HISTORY", c.history},
                                         {L"ORVSIM_CAPACITY", c.capacity},
                                         {L"ORVSIM_GENERATE", c.generate}}),
                            &settings, &why));
        EXPECT_EQ(c.wantHistory, settings.newLogs.historyEvents);
        EXPECT_EQ(c.wantCapacity, settings.newLogs.capacity);
        EXPECT_EQ(c.wantGenerate, settings.newLogs.generatedPerSecond);
    }
}

// Each plan is parsed on its own, without the environment. Empty pieces between semicolons are
// skipped. A fault without "times" gets remaining 1, and a failing method without "hr" gets
// E_FAIL. A text runs to the end of its fault, commas included, so "text=link down, again" is a
// single text and has to be the last field.
TEST(SimSettings, FaultPlans) {
    const struct {
        const wchar_t* plan;
        // The text is preceded by hasText, because "text=" with nothing after it is a text that is
        // given and empty, not a missing one. "after=5" ends up in waiting and "times=3" in
        // remaining. A slow answer has no kind of its own: it is a failing reply with S_OK and a
        // delay in slowMs.
        std::vector<orvsim::Fault> want;  // item, kind, hr, text, remaining, waiting, slowMs
    } cases[] = {
        {L"", {}},
        {L" ; ;", {}},
        {L"item=Log,kind=fail",
         {{true, L"", L"Log", OrvSimFault_MethodFails, E_FAIL, false, L"", 1, 0, 0}}},
        {L" item = Log , kind = reply , hr = 0x80040998 , after = 5 , times = 3 ,text=link down, "
         L"again",
         {{true, L"", L"Log", OrvSimFault_ReplyFails, static_cast<HRESULT>(0x80040998), true,
           L"link down, again", 3, 5, 0}}},
        {L"item=Log,kind=slow,ms=1500,times=0;item=NoOfEvents,kind=malformed,text=-NoMess x",
         {{true, L"", L"Log", OrvSimFault_ReplyFails, S_OK, false, L"", 0, 0, 1500},
          {true, L"", L"NoOfEvents", OrvSimFault_MalformedReply, S_OK, true, L"-NoMess x", 1, 0,
           0}}},
        {L"item=ChangeCount,kind=reply,hr=0x00000001;item=CreateHelper,kind=fail,hr=0X8000FFFF",
         {{true, L"", L"ChangeCount", OrvSimFault_ReplyFails, S_FALSE, false, L"", 1, 0, 0},
          {true, L"", L"CreateHelper", OrvSimFault_MethodFails, E_UNEXPECTED, false, L"", 1, 0,
           0}}},
        {L"item=Log,kind=malformed,text=", 
         {{true, L"", L"Log", OrvSimFault_MalformedReply, S_OK, true, L"", 1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.plan));
        // The vector starts with three entries, so the size check fails if the parser adds to what
        // it is given instead of replacing it. Even an empty plan has to clear them.
        std::vector<orvsim::Fault> faults(3);
        std::wstring why;
        ASSERT_EQ(S_OK, orvsim::ParseFaultPlan(c.plan, &faults, &why)) << Narrow(why);
        // This must stop the test on a difference, because the loop below uses the index of one
        // vector in the other.
        ASSERT_EQ(c.want.size(), faults.size());
        for (std::size_t i = 0; i < faults.size(); ++i) {
            // No plan here names a controller, so each fault has to apply to whichever one is
            // asked.
            EXPECT_TRUE(faults[i].anyController);
            EXPECT_EQ(c.want[i].item, faults[i].item);
            EXPECT_EQ(c.want[i].kind, faults[i].kind);
            EXPECT_EQ(c.want[i].hr, faults[i].hr);
            EXPECT_EQ(c.want[i].hasText, faults[i].hasText);
            EXPECT_EQ(c.want[i].text, faults[i].text);
            EXPECT_EQ(c.want[i].remaining, faults[i].remaining);
            EXPECT_EQ(c.want[i].waiting, faults[i].waiting);
            EXPECT_EQ(c.want[i].slowMs, faults[i].slowMs);
        }
    }
}

// Each row sets one variable, so the refusal can only come from that one. The whole text is
// compared, since it is what a user gets to see. The rows therefore change together with the
// wording of the messages and with the lists of kinds, items and fields in them.
TEST(SimSettings, BadValuesAreRefusedWithWhatIsWrong) {
    // The number of the fault follows, counted from 1, and then its own text in quotes. In
    // "item=Log,kind=fail;kind=fail" the second piece lacks its item, so the message says 2 and
    // quotes only "kind=fail".
    const std::wstring plan = L"OrvControllerSim: ORVSIM_FAULTS, fault ";
    // The numbers are tried just outside their ranges, such as 4294967296 and 1000001. A leading
    // blank is refused in a number, although blanks around the fields of a fault plan are dropped.
    // The HRESULT 0x00000001 is refused for a failing method because it is a success code, while
    // FaultPlans takes the same value for a reply.
    const struct {
        const wchar_t *name, *value;
        std::wstring why;
    } cases[] = {
        {L"ORVSIM_HISTORY", L"-1",
         L"OrvControllerSim: ORVSIM_HISTORY \"-1\" is not a number of events from 0 to 4294967295"},
        {L"ORVSIM_HISTORY", L"4294967296",
         L"OrvControllerSim: ORVSIM_HISTORY \"4294967296\" is not a number of events from 0 to "
         L"4294967295"},
        {L"ORVSIM_HISTORY", L" 5",
         L"OrvControllerSim: ORVSIM_HISTORY \" 5\" is not a number of events from 0 to 4294967295"},
        {L"ORVSIM_CAPACITY", L"0",
         L"OrvControllerSim: ORVSIM_CAPACITY \"0\" is not a buffer size from 1 to 1000000"},
        {L"ORVSIM_CAPACITY", L"1000001",
         L"OrvControllerSim: ORVSIM_CAPACITY \"1000001\" is not a buffer size from 1 to 1000000"},
        {L"ORVSIM_CAPACITY", L"1e3",
         L"OrvControllerSim: ORVSIM_CAPACITY \"1e3\" is not a buffer size from 1 to 1000000"},
        {L"ORVSIM_GENERATE", L"10001",
         L"OrvControllerSim: ORVSIM_GENERATE \"10001\" is not a number of events per second "
         L"from 0 to 10000"},
        {L"ORVSIM_GENERATE", L"-5",
         L"OrvControllerSim: ORVSIM_GENERATE \"-5\" is not a number of events per second from "
         L"0 to 10000"},
        {L"ORVSIM_GENERATE", L"fast",
         L"OrvControllerSim: ORVSIM_GENERATE \"fast\" is not a number of events per second "
         L"from 0 to 10000"},
        {L"ORVSIM_FAULTS", L"item=Log",
         plan + L"1 \"item=Log\": \"kind\" is missing"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail;kind=fail",
         plan + L"2 \"kind=fail\": \"item\" is missing"},
        {L"ORVSIM_FAULTS", L"item=Log,kind",
         plan + L"1 \"item=Log,kind\": the field \"kind\" has no \"=\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=zap",
         plan + L"1 \"item=Log,kind=zap\": unknown kind \"zap\"; the kinds are fail, reply, slow "
                L"and malformed"},
        {L"ORVSIM_FAULTS", L"item=Foo,kind=fail",
         plan + L"1 \"item=Foo,kind=fail\": no fault can be injected for \"Foo\"; the items are "
                L"NoOfEvents, BufSize, ClearLog, Log, ChangeCount, ExecuteUnsubscribe and "
                L"CreateHelper"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,color=red",
         plan + L"1 \"item=Log,kind=fail,color=red\": unknown field \"color\"; the fields are "
                L"item, kind, hr, ms, after, times and text"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,after=1,after=2",
         plan + L"1 \"item=Log,kind=fail,after=1,after=2\": \"after\" appears twice"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,kind=reply",
         plan + L"1 \"item=Log,kind=fail,kind=reply\": \"kind\" appears twice"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,hr=80004005",
         plan + L"1 \"item=Log,kind=fail,hr=80004005\": \"hr\" needs an HRESULT in hexadecimal "
                L"such as 0x80004005, not \"80004005\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,hr=0x",
         plan + L"1 \"item=Log,kind=fail,hr=0x\": \"hr\" needs an HRESULT in hexadecimal "
                L"such as 0x80004005, not \"0x\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,hr=0x123456789",
         plan + L"1 \"item=Log,kind=fail,hr=0x123456789\": \"hr\" needs an HRESULT in "
                L"hexadecimal such as 0x80004005, not \"0x123456789\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,hr=0x00000001",
         plan + L"1 \"item=Log,kind=fail,hr=0x00000001\": a failing method needs a negative "
                L"HRESULT"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,times=many",
         plan + L"1 \"item=Log,kind=fail,times=many\": \"times\" needs a count from 0 to "
                L"4294967295, not \"many\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=slow",
         plan + L"1 \"item=Log,kind=slow\": a slow answer needs \"ms\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=slow,ms=0",
         plan + L"1 \"item=Log,kind=slow,ms=0\": \"ms\" needs a delay from 1 to 600000 "
                L"milliseconds, not \"0\""},
        {L"ORVSIM_FAULTS", L"item=Log,kind=slow,ms=10,hr=0x80004005",
         plan + L"1 \"item=Log,kind=slow,ms=10,hr=0x80004005\": a slow answer takes no \"hr\" "
                L"and no \"text\""},
        {L"ORVSIM_FAULTS", L"item=ChangeCount,kind=slow,ms=10",
         plan + L"1 \"item=ChangeCount,kind=slow,ms=10\": only an answer to NoOfEvents, "
                L"BufSize, ClearLog or Log can be slow"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=reply,ms=10",
         plan + L"1 \"item=Log,kind=reply,ms=10\": \"ms\" is for a slow answer only"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=malformed,hr=0x80004005",
         plan + L"1 \"item=Log,kind=malformed,hr=0x80004005\": a malformed reply takes no "
                L"\"hr\"; it always succeeds"},
        {L"ORVSIM_FAULTS", L"item=Log,kind=fail,text=a;item=Log,kind=fail,hr=x",
         plan + L"2 \"item=Log,kind=fail,hr=x\": \"hr\" needs an HRESULT in hexadecimal such "
                L"as 0x80004005, not \"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name) + "=" + Narrow(c.value));
        // A new object for each row, so that the checks for the defaults below cannot be met or
        // missed because of an earlier row.
        orvsim::Settings settings;
        std::wstring why;
        EXPECT_EQ(E_INVALIDARG,
                  orvsim::ReadSettings(Environment({{c.name, c.value}}), &settings, &why));
        EXPECT_EQ(c.why, why);
        // Nothing of a refused environment is taken.
        EXPECT_EQ(300u, settings.newLogs.historyEvents);
        EXPECT_EQ(1000u, settings.newLogs.capacity);
        EXPECT_EQ(0u, settings.newLogs.generatedPerSecond);
        // In the last row the first fault is good and the second is bad. The list must be empty
        // there too, so a plan is taken whole or not at all.
        EXPECT_TRUE(settings.faults.empty());
    }
}

// A clock that stands still gives the model and the expected records below the same present time.
// With a real clock the two could fall into different seconds and their time stamps would differ.
ULONG FixedClock() { return 1000000000; }

TEST(SimSettings, ANewLogHasTheHistoryAndBufferOfTheSettings) {
    // Numbers start at 1 and the buffer keeps the newest events. With a history of 12 and room for
    // 4 the log holds 9 to 12: the oldest is 12 - 4 + 1 = 9 and the next is 13. An empty log
    // reports 0 as its oldest number and 1 as its next.
    const struct {
        ULONG history, capacity, count, oldest, next;
    } cases[] = {
        {0, 1000, 0, 0, 1},
        {5, 10, 5, 1, 6},
        {12, 4, 4, 9, 13},
        {4294967295u, 2, 2, 4294967294u, 0},  // every number used: the log takes no more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.history << " events in " << c.capacity);
        // The last setting is a generator rate of 0, so the history alone decides what the log
        // holds.
        orvsim::Model model(FixedClock, orvsim::NewLogSettings{c.history, c.capacity, 0});
        const orvsim::EventLog& log = model.Log(L"c", L"Main");
        EXPECT_EQ(c.count, log.Count());
        EXPECT_EQ(c.capacity, log.Capacity());
        EXPECT_EQ(c.oldest, log.Oldest());
        EXPECT_EQ(c.next, log.NextSequence());
        // The events kept are those of the whole history, newest stamped now.
        const ULONG seed = orvsim::SeedOf(L"Main");
        // The seed comes from the log's name, so the expected events can be computed again outside
        // the model. HistoryEvent counts from 0 and the records from 1, hence n - 1. The test of
        // c.count keeps the empty log out, where the oldest number is 0 and n - 1 would wrap.
        for (ULONG n = c.oldest; c.count && n >= c.oldest && n <= c.history; ++n) {
            EXPECT_EQ(orvsim::FormatRecord(orvsim::HistoryEvent(seed, n - 1, c.history,
                                                                FixedClock()), n),
                      log.Record(n));
            // Leaves before the increment. With a history of 4294967295 a 32-bit n can never
            // exceed c.history, and the next step would wrap to 0.
            if (n == c.history) break;
        }
        if (c.count) {
            // The blank at the end of the pattern makes it match the whole number and not just the
            // beginning of a longer one.
            EXPECT_NE(std::wstring::npos, log.Record(log.LastPosted()).find(L"-TimeStamp 1000000000 "));
        }
    }
}

// The fault is used up in two stages: waiting is counted down first, then remaining. With 2 and 2,
// requests one and two pass, three and four are hit, and the fifth passes because nothing is left.
TEST(SimSettings, AFaultThatWaitsLetsItsFirstRequestsPass) {
    orvsim::Faults faults;
    orvsim::Fault fault;
    fault.item = L"Log";
    fault.waiting = 2;
    fault.remaining = 2;
    faults.Add(fault);
    std::vector<bool> hits;
    // Take changes the fault as it looks for it, so each call stands for one request and the order
    // of the calls matters. The fault was given no controller, yet it is found for "c".
    for (int i = 0; i < 5; ++i) hits.push_back(faults.Take(L"c", L"Log").has_value());
    EXPECT_EQ((std::vector<bool>{false, false, true, true, false}), hits);
}

// A variable of this process's environment for one test.
class ScopedVariable {
public:
    // The variable exists from here until the object goes, so the object has to be alive when the
    // simulator reads its settings.
    ScopedVariable(const char* name, const char* value) : name_(name) { Set(value); }
    ~ScopedVariable() { Set(nullptr); }

private:
    // A null value removes the variable, which is how the destructor ends it. An empty string is a
    // value like any other.
    void Set(const char* value) {
#ifdef _WIN32
        // Each char is widened by itself, which is right for the plain ASCII names and values used
        // here.
        const std::wstring name(name_.begin(), name_.end());
        const std::wstring text = value ? std::wstring(value, value + std::strlen(value)) : L"";
        // SetEnvironmentVariableW deletes a variable when its value is null. The choice therefore
        // looks at value and not at text, which is empty in that case as well.
        SetEnvironmentVariableW(name.c_str(), value ? text.c_str() : nullptr);
#else
        if (value) {
            // The 1 lets setenv replace a value that the variable already has.
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
#endif
    }
    // A copy, because the destructor needs the name after the constructor's argument may be gone.
    std::string name_;
};

// The variables are set before the fixture starts the simulator.
class SimWithABadCapacity : public SimulatorTest {
    // Members are initialized after the base class constructor has run. The base must therefore
    // not start the simulator in its constructor, or the variable would come too late.
    ScopedVariable capacity_{"ORVSIM_CAPACITY", "lots"};
};

// A refused setting does not show when the helper is created but in every call made here, each
// time with the same code and the same text. A client can thus find the reason at whichever
// request it makes first.
TEST_F(SimWithABadCapacity, EveryRequestIsRefused) {
    const std::wstring why =
        L"OrvControllerSim: ORVSIM_CAPACITY \"lots\" is not a buffer size from 1 to 1000000";
    const std::wstring log = L"/c1/EVENTLOGS/1";
    // A helper is handed out; it answers nothing.
    OrvComPtr<IOrvHelper> helper = HelperOf(log.c_str());
    ASSERT_TRUE(helper);
    // Two different items show that the refusal does not depend on what is asked for. The method
    // and the reply must both carry the code, and the reply no data.
    for (const wchar_t* item : {L"NoOfEvents", L"BufSize"}) {
        const Answer answer = Execute(helper.get(), nullptr, L"GET", log, item, L"");
        EXPECT_EQ(E_INVALIDARG, answer.methodHr);
        EXPECT_EQ(E_INVALIDARG, answer.replyHr);
        EXPECT_EQ(VT_EMPTY, answer.vt);
        // If no error text was left, value_or gives "(none)", so the comparison fails with a
        // readable message.
        EXPECT_EQ(why, ErrorOf(helper.get()).value_or(L"(none)"));
    }
    OrvComPtr<RecordingSink> sink = RecordingSink::Create();
    OrvEventParams rep = SinkParams(sink.get(), 1, 0);
    OrvReplyRecord out;
    ULONG cookie = 0;
    OrvBstr root = Bstr(L"/c1/EVENTLOGS"), item = Bstr(L"ChangeCount"), none = Bstr(L"");
    EXPECT_EQ(E_INVALIDARG, helper->ExecuteSubscribe(nullptr, out.get(), &rep, root.get(), item.get(),
                                                     none.get(), &cookie));
    EXPECT_EQ(0u, cookie);
    // Cookie 1 was never handed out, and an unknown cookie is also answered with E_INVALIDARG.
    // Only the text checked next shows that the settings are the reason here.
    EXPECT_EQ(E_INVALIDARG, helper->ExecuteUnsubscribe(nullptr, out.get(), 1));
    EXPECT_EQ(why, ErrorOf(helper.get()).value_or(L"(none)"));
}

class SimWithSettings : public SimulatorTest {
    // A history larger than the buffer: of the events 1 to 25 the last 20 are kept, so the oldest
    // is 25 - 20 + 1 = 6.
    ScopedVariable history_{"ORVSIM_HISTORY", "25"};
    ScopedVariable capacity_{"ORVSIM_CAPACITY", "20"};
    // Two faults in one plan. The text of the first ends at the semicolon. Neither gives "times",
    // so each strikes once: the first at the second count, the second at the first read.
    ScopedVariable faults_{"ORVSIM_FAULTS",
                           "item=NoOfEvents,kind=fail,hr=0x80040998,after=1,text=link down;"
                           "item=Log,kind=slow,ms=400"};
};

TEST_F(SimWithSettings, ItStartsWithThem) {
    {
        const std::wstring log = L"/c1/EVENTLOGS/1";
        OrvComPtr<IOrvHelper> helper = HelperOf(log.c_str());
        ASSERT_TRUE(helper);
        // BufSize is answered under the name -NoOfEvents, like the count below. Both are 20 here,
        // the one because of the capacity, the other because the buffer is full.
        EXPECT_EQ(L"-NoOfEvents 20", Execute(helper.get(), nullptr, L"GET", log, L"BufSize", L"").text);
        // The first count passes, the second fails.
        EXPECT_EQ(L"-NoOfEvents 20",
                  Execute(helper.get(), nullptr, L"GET", log, L"NoOfEvents", L"").text);
        const Answer failed = Execute(helper.get(), nullptr, L"GET", log, L"NoOfEvents", L"");
        EXPECT_EQ(static_cast<HRESULT>(0x80040998), failed.methodHr);
        EXPECT_EQ(L"link down", ErrorOf(helper.get()).value_or(L"(none)"));
        // The first read is late: past its time-out of 100 ms.
        OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
        OrvInParams rip = AsyncParams(callback.get(), 5, 100);
        // S_OK only says that the request was accepted. Its outcome comes through the callback,
        // here a time-out, since the answer takes 400 ms and the request allows 100.
        EXPECT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", log, L"Log",
                                LogArguments(0, -1, EventLogRetrievalMode_FIFO))
                            .methodHr);
        ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_TIMEOUT), callback->Results()[0].hr);
        // The next one is in time, from the oldest of the 20 kept: 6.
        const Answer read = ReadLog(helper.get(), log, 0, 1, EventLogRetrievalMode_FIFO);
        EXPECT_NE(std::wstring::npos, read.text.find(L"-SQN 6 ")) << Narrow(read.text);
        // The late answer is dropped.
        ASSERT_EQ(S_OK, control->WaitUntilIdle(kSettleMs));
        // The count is read only once the simulator is idle. Read earlier, it would be 1 even if
        // the late answer were still to be delivered.
        EXPECT_EQ(1u, callback->Results().size());
    }
}

class SimWithAGenerator : public SimulatorTest {
    // Without a history the first generated event gets number 1, so the next number less 1 is the
    // count of events generated.
    ScopedVariable history_{"ORVSIM_HISTORY", "0"};
    ScopedVariable generate_{"ORVSIM_GENERATE", "100"};
};

// Gives the number that the log's next event will get; the other values are not wanted and are
// passed as null. EXPECT is used because ASSERT can only stand in a function that returns void. If
// the call fails, the result stays 0 unless the call wrote to it.
ULONG NextOf(IOrvSimControl* control, const wchar_t* url) {
    OrvBstr u = Bstr(url);
    ULONG next = 0;
    EXPECT_EQ(S_OK, control->GetLogState(u.get(), nullptr, nullptr, nullptr, &next));
    return next;
}

TEST_F(SimWithAGenerator, EveryNewLogGetsEventsUntilItsGeneratorIsStopped) {
    // Created by a request, by the control interface, by a started
    // generator of another rate, which then keeps its own.
    const wchar_t* byRequest = L"/c1/EVENTLOGS/1";
    const wchar_t* byControl = L"/c2/EVENTLOGS/other";
    const wchar_t* faster = L"/c1/EVENTLOGS/fast";
    OrvComPtr<IOrvHelper> helper = HelperOf(byRequest);
    ASSERT_EQ(L"-NoOfEvents 0", Execute(helper.get(), nullptr, L"GET", byRequest, L"NoOfEvents", L"").text);
    EXPECT_EQ(1u, NextOf(control.get(), byControl));
    OrvBstr fast = Bstr(faster);
    // This log gets 1000 events a second instead of the 100 that the settings give to new logs.
    ASSERT_EQ(S_OK, control->StartGenerator(fast.get(), 1000));
    // Taken once all three logs exist. What was generated before this moment is part of what the
    // margins below have to cover.
    const auto start = std::chrono::steady_clock::now();
    // More than 30 means that at least 30 events were posted, about 0.3 seconds at 100 a second.
    // That is enough for a rate to show.
    ASSERT_TRUE(WaitFor([&] { return NextOf(control.get(), byControl) > 30; }));
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The generator posts what is due by its clock, so a slow machine
    // changes the count little; the margins allow for the ticks.
    const ULONG requested = NextOf(control.get(), byRequest) - 1;
    const ULONG controlled = NextOf(control.get(), byControl) - 1;
    const ULONG fastest = NextOf(control.get(), faster) - 1;
    // After 0.3 seconds 30 events are expected with a margin of 13, so 17 to 43 pass.
    EXPECT_NEAR(100 * seconds, requested, 10 + 10 * seconds);
    EXPECT_NEAR(100 * seconds, controlled, 10 + 10 * seconds);
    // The rates differ by a factor of 10. Asking for 5 leaves room for uneven ticks and still
    // fails if the log had fallen back to the common rate.
    EXPECT_GT(fastest, 5 * controlled);

    OrvBstr stopped = Bstr(byRequest);
    ASSERT_EQ(S_OK, control->StopGenerator(stopped.get()));
    const ULONG last = NextOf(control.get(), byRequest);
    // At 100 events a second a generator still running would post about 10 in this time, so an
    // unchanged number shows that it has stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(last, NextOf(control.get(), byRequest));
    // The newest event held is the last one generated.
    const Answer newest = ReadLog(helper.get(), byRequest, 0, 1, EventLogRetrievalMode_LIFO);
    // LIFO reads from the newest event, so one record is enough. Since last is the next free
    // number, the newest event has last - 1.
    EXPECT_NE(std::wstring::npos, newest.text.find(L"-SQN " + std::to_wstring(last - 1) + L" "))
        << Narrow(newest.text);
    ASSERT_EQ(S_OK, control->StopGenerator(nullptr));
}

}  // namespace
