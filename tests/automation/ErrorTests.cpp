// Failures as a script sees them: Number (the HRESULT), Source and
// Description in EXCEPINFO and in the thread's error object, for the
// component's own failures and for bad input, which changes nothing.
#include "AutomationFixture.h"
#include "OrvEventLogAuto_idl.h"

#include <functional>

namespace autotest {
namespace {

using Errors = ReaderTest;

// ExpectRaised compares the whole text, so a change of the reader's wording must be made here too.
const wchar_t kNotOpen[] = L"The reader is not open: call Open with the URL of a log first.";

// OpenReader is not called here, so the reader is still as SetUp made it, bound to no log. Each
// case carries its own invoke flags because Position is tried both as a read and as a write under
// the same name.
TEST_F(Errors, EveryMemberThatNeedsALogRaisesBeforeOpen) {
    struct Case {
        const wchar_t* name;
        WORD flags;
        std::initializer_list<Arg> args;
    };
    const Case cases[] = {
        {L"Count", DISPATCH_PROPERTYGET, {}},      {L"BufferSize", DISPATCH_PROPERTYGET, {}},
        {L"Position", DISPATCH_PROPERTYGET, {}},   {L"Position", DISPATCH_PROPERTYPUT, {5}},
        {L"Read", DISPATCH_METHOD, {}},            {L"ReadNewest", DISPATCH_METHOD, {}},
        {L"ReadTable", DISPATCH_METHOD, {}},       {L"Clear", DISPATCH_METHOD, {}},
        {L"ClearAll", DISPATCH_METHOD, {}},        {L"Subscribe", DISPATCH_METHOD, {}},
        {L"WaitForEvents", DISPATCH_METHOD, {10}}, {L"Unsubscribe", DISPATCH_METHOD, {}},
        {L"Lost", DISPATCH_PROPERTYGET, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        ExpectRaised(InvokeId(reader.get(), IdOf(reader.get(), c.name), c.flags, c.args), E_ABORT,
                     kNotOpen);
    }
    // Url is the one member here that answers without a log: it gives an empty text instead of
    // raising.
    EXPECT_EQ(L"", Get(reader.get(), L"Url").Text());
}

// The URL is bad because it lacks the leading slash. The reader is opened on the test's log first,
// so that there is a binding to keep.
TEST_F(Errors, ABadUrlRaisesTheComponentsTextAndKeepsTheBinding) {
    OpenReader();
    const Outcome bad = Call(reader.get(), L"Open", {L"c1/EVENTLOGS/1"});
    EXPECT_EQ(DISP_E_EXCEPTION, bad.hr);
    EXPECT_EQ(E_INVALIDARG, bad.scode);
    EXPECT_EQ(L"OrvEventLog.Reader", bad.source);
    // A result of 0 means that the description starts with this text; whatever follows the bracket
    // is left open.
    EXPECT_EQ(0u, bad.description.find(L"OrvEventLog::Init - Bad Url:OrvEventLogImpl.cpp["))
        << testing::PrintToString(bad.description);
    // The count is asked for as well as the URL, to show that the old log can still be read and is
    // not merely remembered by name.
    EXPECT_EQ(url, Get(reader.get(), L"Url").Text());
    EXPECT_EQ(300, Get(reader.get(), L"Count").Long());
}

TEST_F(Errors, AControllerFailureRaisesTheControllersText) {
    OpenReader();
    // Each fault fails one request once; the member after it shows that the
    // failure left nothing behind.
    struct Case {
        // The request item that the fault waits for: Count sends "NoOfEvents", Read sends "Log"
        // and Subscribe sends "ChangeCount".
        const wchar_t* item;
        OrvSimFaultKind fault;
        HRESULT hr;
        const wchar_t* text;
        std::function<Outcome()> call;
        // Runs when the fault is used up. For Read it checks that Position is still 0, so the
        // failed read skipped no events.
        std::function<void()> after;
    };
    const Case cases[] = {
        {L"NoOfEvents", OrvSimFault_ReplyFails, E_FAIL, L"controller on fire",
         [&] { return Get(reader.get(), L"Count"); },
         [&] { EXPECT_EQ(300, Get(reader.get(), L"Count").Long()); }},
        {L"Log", OrvSimFault_MethodFails, E_UNEXPECTED, L"helper lost its way",
         [&] { return Call(reader.get(), L"Read"); },
         [&] { EXPECT_EQ(0, Get(reader.get(), L"Position").Long()); }},
        // A subscription the controller refuses is none: the next one starts.
        {L"ChangeCount", OrvSimFault_ReplyFails, E_ACCESSDENIED, L"no news today",
         [&] { return Call(reader.get(), L"Subscribe"); },
         [&] { EXPECT_EQ(S_OK, Call(reader.get(), L"Subscribe").hr); }},
    };
    OrvBstr log = OrvBstr::Copy(url.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.item)));
        OrvBstr item = OrvBstr::Copy(c.item);
        OrvBstr text = OrvBstr::Copy(c.text);
        // Injected just before its own call, so that no request of another case can use it up.
        ASSERT_EQ(S_OK, control->InjectFault(log.get(), item.get(), c.fault, c.hr, text.get(), 1));
        const Outcome failed = c.call();
        EXPECT_EQ(DISP_E_EXCEPTION, failed.hr);
        EXPECT_EQ(c.hr, failed.scode);
        // The controller's text may stand anywhere in the description, which leaves room for words
        // that the reader puts around it.
        EXPECT_NE(std::wstring::npos, failed.description.find(c.text))
            << testing::PrintToString(failed.description);
        c.after();
    }
}

TEST_F(Errors, BadInputRaisesAClearErrorAndChangesNothing) {
    OpenReader();
    // From position 10, a Read of 3 gives events 11 to 13 and moves the reader to 13, the position
    // that must still hold after every case below.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 10).hr);
    OrvComPtr<IDispatch> events = Call(reader.get(), L"Read", {3}).Object();
    OrvComPtr<IDispatch> event = Get(events.get(), L"Item", {1}).Object();
    ASSERT_TRUE(event);
    struct Case {
        const char* what;
        std::function<Outcome()> call;
        HRESULT hr;
        // Null where only the start of the text is checked, as in the two Argument cases.
        const wchar_t* description;
    };
    // The three MaxCount cases go to Read, ReadTable and ReadNewest in turn, so each method is
    // shown to check its own argument. 0 and 100001 are the nearest values outside the range of 1
    // to 100000. Items 0 and 4 do the same for a batch of 3.
    const Case cases[] = {
        {"MaxCount 0", [&] { return Call(reader.get(), L"Read", {0}); }, E_INVALIDARG,
         L"MaxCount 0 is out of range: give a number from 1 to 100000."},
        {"MaxCount -1", [&] { return Call(reader.get(), L"ReadTable", {-1}); }, E_INVALIDARG,
         L"MaxCount -1 is out of range: give a number from 1 to 100000."},
        {"MaxCount 100001", [&] { return Call(reader.get(), L"ReadNewest", {100001}); },
         E_INVALIDARG, L"MaxCount 100001 is out of range: give a number from 1 to 100000."},
        {"Position -1", [&] { return Put(reader.get(), L"Position", -1); }, E_INVALIDARG,
         L"Position -1 is negative: give the sequence number of the last event read, or 0 to "
         L"start before the oldest."},
        {"Item 0", [&] { return Get(events.get(), L"Item", {0}); }, DISP_E_BADINDEX,
         L"Index 0 is out of range: the batch holds 3 events, numbered from 1."},
        {"Item 4", [&] { return Get(events.get(), L"Item", {4}); }, DISP_E_BADINDEX,
         L"Index 4 is out of range: the batch holds 3 events, numbered from 1."},
        {"Argument -1", [&] { return Get(event.get(), L"Argument", {-1}); }, DISP_E_BADINDEX,
         nullptr},
        {"Argument past the last",
         [&] {
             // Arguments are numbered from 0, unlike the events of a batch, so the count itself is
             // the first index past the end, however many arguments the event has.
             return Get(event.get(), L"Argument", {Get(event.get(), L"ArgumentCount").Long()});
         },
         DISP_E_BADINDEX, nullptr},
        {"Callback a number", [&] { return Call(reader.get(), L"Subscribe", {5}); },
         E_INVALIDARG,
         L"Callback is not an object: give a function, or an object with a default method."},
        {"Callback a string", [&] { return Call(reader.get(), L"Subscribe", {L"OnEvent"}); },
         E_INVALIDARG,
         L"Callback is not an object: give a function, or an object with a default method."},
        {"TimeoutMs -1", [&] { return Call(reader.get(), L"WaitForEvents", {-1}); },
         E_INVALIDARG, L"TimeoutMs -1 is negative: give the milliseconds to wait, or 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = c.call();
        if (c.description) {
            ExpectRaised(outcome, c.hr, c.description);
        } else {
            EXPECT_EQ(DISP_E_EXCEPTION, outcome.hr);
            EXPECT_EQ(c.hr, outcome.scode);
            EXPECT_EQ(0u, outcome.description.find(L"Argument index "))
                << testing::PrintToString(outcome.description);
        }
        // Checked inside the loop, so that a position that moved is reported under the case that
        // moved it.
        EXPECT_EQ(13, Get(reader.get(), L"Position").Long());
    }
    // None of the failed Subscribe calls subscribed: Unsubscribe has nothing
    // to end and a proper Subscribe succeeds once.
    EXPECT_EQ(S_OK, Call(reader.get(), L"Subscribe").hr);
    // The literal is too large for a signed 32-bit HRESULT, hence the cast. The second Subscribe
    // must fail where the first succeeded, which proves that exactly one subscription is in place.
    ExpectRaised(Call(reader.get(), L"Subscribe"), static_cast<HRESULT>(0x8000000EL),
                 L"The reader is already subscribed: call Unsubscribe first.");
    // Refused even for the URL that is already open. The same call succeeds after Unsubscribe
    // below, so the subscription alone stood in its way.
    ExpectRaised(Call(reader.get(), L"Open", {url.c_str()}), static_cast<HRESULT>(0x8000000EL),
                 L"The reader is subscribed: call Unsubscribe before opening another log.");
    EXPECT_EQ(S_OK, Call(reader.get(), L"Unsubscribe").hr);
    EXPECT_EQ(S_OK, Call(reader.get(), L"Open", {url.c_str()}).hr);
}

// Calls Invoke directly, because the caller to imitate is one that passes no EXCEPINFO.
TEST_F(Errors, ACallerWithoutExcepInfoFindsTheErrorObject) {
    OpenReader();
    VARIANT count;
    V_VT(&count) = VT_I4;
    V_I4(&count) = 0;
    // One positional argument and no named ones; count must outlive the call, as params only
    // points to it.
    DISPPARAMS params = {&count, nullptr, 1, 0};
    Outcome read;
    // The last two nulls decline the EXCEPINFO and the index of a bad argument, so the thread's
    // error object is the only place left for the text.
    read.hr = reader->Invoke(IdOf(reader.get(), L"Read"), IID_NULL, LOCALE_USER_DEFAULT,
                             DISPATCH_METHOD, &params, &read.value, nullptr, nullptr);
    EXPECT_EQ(DISP_E_EXCEPTION, read.hr);
    // Taken right after Invoke, before another call on this thread can replace it.
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(L"MaxCount 0 is out of range: give a number from 1 to 100000.", error.description);
    // The error object also names the interface whose member failed, which EXCEPINFO has no field
    // for.
    EXPECT_TRUE(IsEqualIID(IID_IOrvEventLogReader, error.guid));
}

TEST_F(Errors, TheTypeLibrarysOwnRefusalsPassThrough) {
    OpenReader();
    // A wrong number of arguments and an argument of the wrong type are
    // refused by Invoke itself, before any method runs.
    const Outcome tooMany = Call(reader.get(), L"Read", {1, 2});
    // The code is in hr itself, not in scode behind DISP_E_EXCEPTION, because no member of the
    // reader ran and raised it.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, tooMany.hr);
    const Outcome wrongType = Call(reader.get(), L"Read", {L"many"});
    EXPECT_EQ(DISP_E_TYPEMISMATCH, wrongType.hr);
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    // An unknown name fails a step earlier, when it is looked up, so there is never an id to
    // invoke.
    EXPECT_EQ(DISP_E_UNKNOWNNAME,
              reader->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

}  // namespace
}  // namespace autotest
