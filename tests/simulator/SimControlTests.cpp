// The control interface: posting events, the buffer size, the log's state,
// and the refusals, whichever of the simulator's objects it is asked of.
#include "SimReplyText.h"
#include "SimTestSupport.h"

namespace {

using namespace simtest;

// The tests start from this log with 300 records numbered 1 to 300 and a capacity of 1000, so the
// first event posted gets number 301.
const std::wstring kLog = L"/c1/EVENTLOGS/1";

class SimControl : public SimulatorTest {};

TEST_F(SimControl, PostedEventsAreAppendedWithTheirArguments) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog.c_str());
    // One argument of each type that is taken, which become F, L and S in the record. The number
    // and the time stamp of the event are the largest that a record carries.
    std::vector<VARIANT> args = {FloatArg(-0.5f), LongArg(2147483647), StringArg(L"a b-c")};
    OrvBstr url = Bstr(kLog);
    ULONG seq = 0;
    ASSERT_EQ(S_OK, control->PostEvent(url.get(), ElogStateChange, 3, 2147483647, 4294967295u,
                                       ULONG(args.size()), args.data(), &seq));
    // Frees the string before the log is read back, so the simulator must have made its own copy
    // for "a b-c" to appear in the record.
    for (VARIANT& v : args) VariantClear(&v);
    EXPECT_EQ(301u, seq);
    // The array may be null when the count is 0, and so may the pointer for the sequence number
    // when the caller does not want it.
    ASSERT_EQ(S_OK, control->PostEvent(url.get(), ElogError, 0, 0, 0, 0, nullptr, nullptr));
    // Starts after record 300, so the reply holds just the two events posted here, 301 and 302.
    const LogReply reply = ParseLogReply(ReadLog(helper.get(), kLog, 300, -1,
                                                 EventLogRetrievalMode_FIFO).text);
    ASSERT_TRUE(reply.wellFormed);
    ASSERT_EQ(2u, reply.count);
    EXPECT_EQ(L"-Type \"State Change\" -SQN 301 -Domain 3 -Number 2147483647 -TimeStamp "
              L"4294967295 -paramType F L S -params \"-0.5\" \"2147483647\" \"a b-c\"",
              reply.records[0]);
    EXPECT_EQ(L"-Type \"Error\" -SQN 302 -Domain 0 -Number 0 -TimeStamp 0", reply.records[1]);
}

TEST_F(SimControl, EventsThatARecordTextCannotCarryAreRefused) {
    OrvBstr url = Bstr(kLog);
    const struct {
        const char* what;
        // The calls are stored in the table and made later in the loop. That way the error text is
        // read right after the call it belongs to, before the next case replaces it.
        std::function<HRESULT()> post;
        HRESULT hr;
        std::wstring text;
    } cases[] = {
        {"quotation mark",
         [&] { return Post(control.get(), kLog, ElogWarning, 1, nullptr, {StringArg(L"5\" pipe")}); },
         E_INVALIDARG,
         L"OrvControllerSim: argument 1 holds a quotation mark, which ends a value in a record "
         L"text"},
        {"VARIANT type",
         [&] {
             // A VT_R8 value is held inside the VARIANT itself, so there is nothing to clear
             // afterwards.
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             v.dblVal = 1.5;
             return Post(control.get(), kLog, ElogWarning, 1, nullptr, {v});
         },
         E_INVALIDARG,
         L"OrvControllerSim: argument 1 is a VARIANT of type 5; VT_R4, VT_I4 and VT_BSTR are "
         L"taken"},
        {"type", [&] { return Post(control.get(), kLog, ElogNoType); }, E_INVALIDARG,
         L"OrvControllerSim: event type 4 cannot be posted; use ElogStateChange, ElogWarning or "
         L"ElogError"},
        {"logs root", [&] { return Post(control.get(), L"/c1/EVENTLOGS"); }, E_INVALIDARG,
         L"OrvControllerSim: PostEvent needs the URL of one log, not the logs root "
         L"\"/c1/EVENTLOGS\""},
        {"bad url", [&] { return Post(control.get(), L"/c1/LOGS/1"); }, E_INVALIDARG,
         L"OrvControllerSim: bad URL \"/c1/LOGS/1\"; expected /<controller>/EVENTLOGS/<log> or "
         L"/<controller>/EVENTLOGS"},
        {"no array",
         [&] { return control->PostEvent(url.get(), ElogWarning, 0, 0, 0, 2, nullptr, nullptr); },
         E_POINTER, L"OrvControllerSim: PostEvent was given 2 arguments without an array"},
        {"six",
         [&] {
             // Zeroed VARIANTs are VT_EMPTY, which is not a type that is taken either. The text
             // about the number of arguments therefore also shows that the count is checked before
             // the types.
             VARIANT six[6] = {};
             return control->PostEvent(url.get(), ElogWarning, 0, 0, 0, 6, six, nullptr);
         },
         E_INVALIDARG, L"OrvControllerSim: 6 arguments, a record text carries at most 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.hr, c.post());
        EXPECT_EQ(c.text, ErrorOf(control.get()));
    }
    ULONG count = 0, next = 0;
    ASSERT_EQ(S_OK, control->GetLogState(url.get(), &count, nullptr, nullptr, &next));
    EXPECT_EQ(300u, count);  // nothing was posted
    // A refused event does not use up a sequence number either; the next accepted one would still
    // be 301.
    EXPECT_EQ(301u, next);
}

TEST_F(SimControl, TheBufferSizeAndTheLogState) {
    OrvBstr url = Bstr(kLog);
    ULONG count = 1, capacity = 1, oldest = 1, next = 1;
    ASSERT_EQ(S_OK, control->GetLogState(url.get(), &count, &capacity, &oldest, &next));
    EXPECT_EQ(300u, count);
    EXPECT_EQ(1000u, capacity);
    EXPECT_EQ(1u, oldest);
    EXPECT_EQ(301u, next);
    // Shrinking drops the oldest records at once and leaves the numbering alone. Of 1 to 300 the
    // last 100 remain, so the oldest becomes 300 - 100 + 1 = 201 while the next stays 301.
    ASSERT_EQ(S_OK, control->SetCapacity(url.get(), 100));
    ASSERT_EQ(S_OK, control->GetLogState(url.get(), &count, &capacity, &oldest, &next));
    EXPECT_EQ(100u, count);
    EXPECT_EQ(100u, capacity);
    EXPECT_EQ(201u, oldest);
    // The four results are optional one by one, and asking for none of them still succeeds.
    EXPECT_EQ(S_OK, control->GetLogState(url.get(), nullptr, nullptr, nullptr, nullptr));

    EXPECT_EQ(E_INVALIDARG, control->SetCapacity(url.get(), 0));
    EXPECT_EQ(L"OrvControllerSim: capacity 0 is outside 1 .. 1000000", ErrorOf(control.get()));
    OrvBstr root = Bstr(L"/c1/EVENTLOGS");
    EXPECT_EQ(E_INVALIDARG, control->SetCapacity(root.get(), 10));
    EXPECT_EQ(L"OrvControllerSim: SetCapacity needs the URL of one log, not the logs root "
              L"\"/c1/EVENTLOGS\"",
              ErrorOf(control.get()));
}

TEST_F(SimControl, EveryObjectSteersTheSameControllers) {
    OrvComPtr<IOrvHelper> helper = HelperOf(kLog.c_str());
    OrvComPtr<IOrvSimControl> viaHelper;
    // The control interface is reached by QueryInterface on the helper here and on the factory
    // below, in place of the fixture's own control pointer.
    ASSERT_EQ(S_OK, helper.As(IID_IOrvSimControl, &viaHelper));
    OrvComPtr<IOrvHelperFactory> factory = NewFactory();
    OrvComPtr<IOrvSimControl> viaFactory;
    ASSERT_EQ(S_OK, factory.As(IID_IOrvSimControl, &viaFactory));
    ULONG first = 0, second = 0;
    ASSERT_EQ(S_OK, Post(viaHelper.get(), kLog, ElogWarning, 1, &first));
    ASSERT_EQ(S_OK, Post(viaFactory.get(), kLog, ElogWarning, 1, &second));
    // Consecutive numbers show that both posts went to the same log. With a separate log behind
    // each object both would have been 301, and the helper's count below would not be 302.
    EXPECT_EQ(first + 1, second);
    EXPECT_EQ(L"-NoOfEvents 302",
              Execute(helper.get(), nullptr, L"GET", kLog, L"NoOfEvents", L"").text);
    // The factory's interfaces are its own.
    OrvComPtr<IOrvHelper> notAHelper;
    // Asking the factory for a helper must fail, although it creates helpers: QueryInterface may
    // name interfaces of the same object only.
    EXPECT_EQ(E_NOINTERFACE, factory.As(IID_IOrvHelper, &notAHelper));
    OrvComPtr<IOrvBase> base;
    EXPECT_EQ(S_OK, factory.As(IID_IOrvBase, &base));
}

}  // namespace
