// Every allocation of every request made to fail in turn: the request fails
// cleanly or succeeds, nothing leaks and the error text stays whole.
#include "platform/OrvAllocationFaults.h"
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvtest;
namespace fault = orv::platform;

namespace {

// One request to be tried under allocation failure. Each call gets an accessor that is already
// bound and must return S_OK when no allocation fails; arguments that a request has no use for are
// ignored.
struct Request {
    const char* name;
    // otherLog is a URL of another log of the bound controller.
    std::function<HRESULT(IOrvEventLog*, OrvInParams*, BSTR otherLog)> call;
};

const Request kRequests[] = {
    {"GetNumberOfEvents",
     [](IOrvEventLog* a, OrvInParams* rip, BSTR) {
         // The number is thrown away, as only the result code and the balance of allocations
         // matter here.
         LONG n = 0;
         return a->GetNumberOfEvents(rip, &n);
     }},
    {"GetLogBufferSize",
     [](IOrvEventLog* a, OrvInParams* rip, BSTR) {
         LONG n = 0;
         return a->GetLogBufferSize(rip, &n);
     }},
    {"ClearLog", [](IOrvEventLog* a, OrvInParams* rip, BSTR) { return a->ClearLog(rip); }},
    {"ClearAllLogs", [](IOrvEventLog* a, OrvInParams* rip, BSTR) { return a->ClearAllLogs(rip); }},
    {"Subscribe",
     [](IOrvEventLog* a, OrvInParams* rip, BSTR) {
         OrvComPtr<IOrvSubscribe> s;
         // The query runs inside the counted stretch, so any allocation it made would be failed in
         // turn as well.
         a->QueryInterface(IID_IOrvSubscribe, s.put_void());
         GUID sink = IID_IOrvEventSink;
         OrvEventParams rep = {&sink, nullptr, NewEventAllLogs, 0, 0, data};
         ULONG cookie = 0;
         return s->Subscribe(rip, &rep, &cookie);
     }},
    {"Unsubscribe",
     [](IOrvEventLog* a, OrvInParams* rip, BSTR) {
         OrvComPtr<IOrvSubscribe> s;
         a->QueryInterface(IID_IOrvSubscribe, s.put_void());
         // The accessor is new in every run, so cookie 1 does not come from an earlier Subscribe.
         return s->Unsubscribe(rip, 1);
     }},
    {"Init on the same controller",
     [](IOrvEventLog* a, OrvInParams*, BSTR otherLog) { return a->Init(otherLog); }},
};

// Each request runs once without a fault to count its allocations, then once for each of them with
// that one failing. A request that makes 3 allocations is thus run 4 times, with failAt 0, 1, 2
// and 3.
TEST(RequestFaults, EveryAllocationOfEveryRequest) {
    if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "allocation faults need the native build";
    FakeConnection connection;
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 4"));
    connection.ScriptHelperErrorInfo(true, L"helper text");
    auto callback = RecordingCallback::Create();
    GUID callbackIid = IID_IOrvEventCallback;
    OrvInParams rip = {&callbackIid, callback.get(), Sync, 0, 0, 0, 0};
    OrvBstr otherLog = OrvBstr::Copy(L"/c1/EVENTLOGS/other");
    // Taken once the shared objects exist, so that the connection, the callback and otherLog do
    // not look like leaks.
    const long bstrsBefore = fault::LiveBstrs();
    const long blocksBefore = fault::LiveTaskMemoryBlocks();
    int faultPoints = 0;

    for (const Request& request : kRequests) {
        SCOPED_TRACE(request.name);
        // Does one run on an accessor of its own, which is released on return, so no state passes
        // from one fault to the next through the accessor.
        auto run = [&](unsigned long failAt, unsigned long* counted) {
            OrvComPtr<IOrvEventLog> accessor = NewAccessor();
            OrvBstr u = OrvBstr::Copy(L"/c1/EVENTLOGS/1");
            EXPECT_EQ(S_OK, accessor->Init(u.get()));
            // Reset after Init, so that k = 1 means the first allocation of the request and not
            // one of the binding.
            fault::ResetAllocationCount();
            fault::FailAllocationAfter(failAt);
            const HRESULT hr = request.call(accessor.get(), &rip, otherLog.get());
            // Switched off before the error text is read, since the checks that follow must not
            // meet the fault themselves.
            fault::FailAllocationAfter(0);
            if (counted) *counted = fault::CountedAllocations();
            const auto text = ErrorTextOf(accessor.get());
            if (failAt == 0) {
                EXPECT_EQ(S_OK, hr);
            } else {
                // Out of memory, or the fake controller's reply text was the
                // allocation that failed, which makes the reply unreadable.
                EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY || hr == E_FAIL)
                    << "k=" << failAt << " hr=" << std::hex << hr;
                // A failure that left no text at all is accepted; only a text that exists has to
                // be whole.
                if (FAILED(hr) && text) {
                    // A failure leaves a whole text: one of ours with its
                    // location, never a torn one.
                    const bool located = IsLocatedError(text, L"", {true}) ||
                                         IsLocatedError(text, L"", {true, false}) ||
                                         IsLocatedError(text, L"OrvEventLog::Init - Out of memory",
                                                        {true}) ||
                                         IsLocatedError(text,
                                                        L"UnpackNumberOfEvents - VARIANT does not "
                                                        L"contain a complete BSTR",
                                                        {true, false});
                    EXPECT_TRUE(located) << "k=" << failAt << ": " << Narrow(*text);
                }
            }
            return hr;
        };
        unsigned long allocations = 0;
        run(0, &allocations);
        // With a count of zero the loop below would try nothing and the test would pass without
        // proving anything.
        EXPECT_GT(allocations, 0u);
        for (unsigned long k = 1; k <= allocations; ++k) {
            run(k, nullptr);
            ++faultPoints;
        }
        // Emptied before the balance is taken, so that results recorded in the failing runs cannot
        // count as leaks.
        callback->Clear();
        EXPECT_EQ(bstrsBefore, fault::LiveBstrs());
        EXPECT_EQ(blocksBefore, fault::LiveTaskMemoryBlocks());
    }
    // Every run has released its accessor by now, so nothing may still hold an object of the fake
    // connection.
    EXPECT_EQ(0, connection.LiveObjects());
    std::printf("request fault points tried: %d\n", faultPoints);
}

}  // namespace
