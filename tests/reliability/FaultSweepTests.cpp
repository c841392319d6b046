// Every allocation of every public operation made to fail in turn, against
// the controller simulator: each run returns a documented HRESULT, frees
// everything it allocated, leaves a whole error text, throws nothing, and
// hands out either nothing or whole records and enumerators. Natively only:
// under Wine the task allocator is failed through a spy instead
// (MallocSpyTests.cpp), which reaches neither new nor our objects.
#include "OrvHolders.h"
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"
#include "tests/reliability/FaultSweep.h"
#include "tests/reliability/RecordChecks.h"
#include "tests/reliability/ServerUnderTest.h"
#include "tests/support/CountingSink.h"
#include "tests/support/EventRecords.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using orvrel::Trial;
using orvtest::RecordValue;

namespace {

// The log behind referenceFifo and referenceLifo. Sweeps may read it and subscribe to it but must
// not change it, or later comparisons with those batches fail.
const wchar_t kLog[] = L"/sweep/EVENTLOGS/1";
// Must deliver a first batch that differs from that of kLog. SetUp asserts this, because the sweep
// that moves an accessor tells by the records which log answered.
const wchar_t kOtherLog[] = L"/sweep/EVENTLOGS/2";
// Cleared again and again; nothing else reads it.
const wchar_t kClearedLog[] = L"/sweepclear/EVENTLOGS/1";
// Records asked for in one retrieval. SetUp requires both logs of the reference batches to fill
// it, and the enumerator test builds its positions and expected counts on it, so changing it means
// reworking the numbers there (RemNext of 4, or of 5 from position 2).
constexpr LONG kBatch = 4;

// An outer object for aggregated creation; it only counts.
class CountingOuter : public IUnknown {
public:
    // Refuses each interface, but clears the out pointer first, as COM requires of a failing
    // QueryInterface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    // Starts at 1 for the stack object's own reference. The object is not deleted at zero, so a
    // trial can read the count afterwards and see whether the inner object gave back what it took.
    std::atomic<long> refs{1};
};

// Whether a slot of the caller's array still holds the 0xA5 bytes it was
// filled with.
bool IsUntouched(const OrvElogMsg& slot) {
    // Looks at raw bytes rather than members, so a write to any part of the slot shows, even to a
    // member the test does not know about.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&slot);
    for (std::size_t i = 0; i < sizeof slot; ++i) {
        if (bytes[i] != 0xA5) return false;
    }
    return true;
}

// Whole records, equal to the reference: a fault may fail a call, never
// take anything away from a record that is handed out.
::testing::AssertionResult IsReferenceBatch(const std::vector<RecordValue>& got,
                                            const std::vector<RecordValue>& reference) {
    // The sizes are compared first, so that reference[i] below stays in range. Two empty batches
    // count as equal, which is why SetUp checks separately that the references are full.
    if (got.size() != reference.size()) {
        return ::testing::AssertionFailure() << got.size() << " records, not " << reference.size();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!orvtest::SameValues(got[i], reference[i])) {
            return ::testing::AssertionFailure() << "record " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasWholeErrorText(IUnknown* accessor) {
    // A null text passes as well as a whole one: under a fault the text itself may be what could
    // not be allocated. What fails here is a text that is present but damaged.
    bool isNull = false;
    const std::wstring text = orvcheck::ErrorTextOf(accessor, &isNull);
    if (isNull || orvcheck::IsWholeErrorText(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error text \"" << orvcheck::Printable(text) << "\"";
}

// Each sweep names the results it accepts besides E_OUTOFMEMORY. With an empty list, E_OUTOFMEMORY
// alone is accepted.
bool IsOutOfMemoryOr(HRESULT hr, std::initializer_list<HRESULT> others) {
    if (hr == E_OUTOFMEMORY) return true;
    for (HRESULT other : others) {
        if (hr == other) return true;
    }
    return false;
}

// Polls about once a millisecond for up to ten seconds. The condition is tried before the clock is
// looked at, so one that already holds returns at once without sleeping, and a timeout gives false
// for the caller to report. The steady clock keeps the limit independent of changes to the system
// time.
bool WaitFor(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Keeps one running server and the answers it gives without faults. SetUp records those answers,
// each trial then makes one armed call on fresh objects and compares with them, and TearDown
// checks that nothing outlived the sweeps. GoogleTest builds a new fixture for each test, so the
// references and figures are not shared between the two tests.
class FaultSweep : public ::testing::Test {
protected:
    void SetUp() override {
        // Decided before the server starts. GoogleTest still runs TearDown after a skip, so
        // TearDown asks the same question before it touches the server.
        if (!orv::platform::AllocationFaultsSupported()) {
            GTEST_SKIP() << "allocations can be made to fail only in the native build";
        }
        ASSERT_EQ(S_OK, server.Start());
        callback = orvtest::RecordingCallback::Create();
        // Both parameter records hold plain pointers to callbackIid and to the callback, so the
        // fixture must keep these two alive while calls are made. The 7 is the user value that
        // ExpectCallbackHeard looks for in each answer.
        asyncRip = {&callbackIid, callback.get(), Async, 0, 7, 0, 0};
        syncRip = {&callbackIid, callback.get(), Sync, 0, 7, 0, 0};
        // The reference batches and counts, made without any fault.
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor(kLog);
        ASSERT_TRUE(accessor);
        // Passing null for the parameters makes the call synchronous without a callback, so the
        // result is in the variable when the call returns.
        ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &referenceCount));
        ASSERT_EQ(S_OK, accessor->GetLogBufferSize(nullptr, &referenceBufferSize));
        referenceFifo = Batch(accessor.get(), EventLogRetrievalMode_FIFO, &referenceFifoRetrieval);
        referenceLifo = Batch(accessor.get(), EventLogRetrievalMode_LIFO, &referenceLifoRetrieval);
        ASSERT_EQ(static_cast<std::size_t>(kBatch), referenceFifo.size());
        ASSERT_EQ(static_cast<std::size_t>(kBatch), referenceLifo.size());
        OrvBstr other = OrvBstr::Copy(kOtherLog);
        // Rebinds the same accessor, so the batches of kLog must have been taken before this
        // point.
        ASSERT_EQ(S_OK, accessor->Init(other.get()));
        referenceOtherFifo = Batch(accessor.get(), EventLogRetrievalMode_FIFO, nullptr);
        ASSERT_FALSE(IsReferenceBatch(referenceOtherFifo, referenceFifo))
            << "the two logs must tell apart";
        // The strings are what a failed allocation could take from a
        // record, so the batch must hold some.
        std::size_t strings = 0;
        for (const RecordValue& r : referenceFifo) {
            // Each comparison adds 1 for a string argument and 0 for another kind.
            for (const orvtest::ArgumentValue& a : r.arguments) strings += a.kind == ElogStr;
        }
        ASSERT_GE(strings, 1u) << "the reference batch has no string argument";
        // Needs asyncRip and the callback, both set up above. The text is kept so that the
        // unpacking sweep can build its input from it in each run.
        referenceReply = DeliveredReply();
    }

    void TearDown() override {
        // Faults go off before anything is released or stopped, so that the cleanup cannot itself
        // be made to fail.
        orv::platform::FailAllocationAfter(0);
        // Without fault support SetUp skipped before starting the server, so there is nothing to
        // stop.
        if (!orv::platform::AllocationFaultsSupported()) return;
        // The fixture's own reference to the callback goes first, so that it cannot be what Stop
        // finds alive.
        callback.reset();
        EXPECT_EQ(S_OK, server.Stop()) << "something the sweep made is still alive";
    }

    // Fetches one batch without parameters or callback and returns its records as values, which
    // stay usable after the enumerator is released. The retrieval record is copied after the call,
    // so it holds what the call wrote back. A missing enumerator gives an empty vector, which the
    // callers' size or content checks then report.
    static std::vector<RecordValue> Batch(IOrvEventLog* accessor, OrvEventLogRetrievalMode mode,
                                          OrvRetrievalParams* retrieval) {
        OrvRetrievalParams p = {0, {{0, 0, 0, 0}}, kBatch, 0};
        OrvComPtr<IEnumEvents> e;
        EXPECT_EQ(S_OK, accessor->GetEnumEvents2(nullptr, mode, &p, e.put()));
        if (retrieval) *retrieval = p;
        return e ? orvtest::InPlaceRecords(e.get()) : std::vector<RecordValue>();
    }

    // The simulator's reply to the reference FIFO request, as a client's
    // callback receives it.
    std::wstring DeliveredReply() {
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor(kLog);
        // Old results are dropped first, so that the wait below for exactly one result means the
        // answer to this request.
        callback->Clear();
        OrvRetrievalParams p = {0, {{0, 0, 0, 0}}, kBatch, 0};
        OrvComPtr<IEnumEvents> e;
        EXPECT_EQ(S_OK, accessor->GetEnumEvents2(&asyncRip, EventLogRetrievalMode_FIFO, &p, e.put()));
        EXPECT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
        const auto results = callback->Results();
        callback->Clear();
        // After a timeout the text is empty. The failed wait has already been reported, and
        // indexing the empty results would be undefined.
        return results.empty() ? std::wstring() : results[0].text;
    }

    // A fresh accessor for each trial, bound without faults.
    OrvComPtr<IOrvEventLog> Bound(const wchar_t* url = kLog) {
        // The accessor is bound before Armed is entered, so the allocations of connecting are
        // neither counted nor failed. A trial that wants those makes an unbound accessor and arms
        // Init itself.
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor(url);
        EXPECT_TRUE(accessor);
        return accessor;
    }

    // The result is a further reference to the accessor's object. A trial that checks what the
    // accessor lets go must reset both pointers first.
    OrvComPtr<IOrvSubscribe> SubscribeOf(IOrvEventLog* accessor) {
        OrvComPtr<IOrvSubscribe> s;
        EXPECT_EQ(S_OK, accessor->QueryInterface(IID_IOrvSubscribe, s.put_void()));
        return s;
    }

    // What the callback hears of one call. An asynchronous call is answered
    // exactly once: by the accessor when it fails before or at the helper
    // call, by the simulator otherwise. A synchronous one is heard of only
    // when it fails before or at the helper call (not when its unpacking
    // fails), and never when it succeeds. Waits for the answer, then
    // forgets it.
    void ExpectCallbackHeard(HRESULT returned, bool async) {
        // An asynchronous answer comes on another thread, so it has to be waited for. A
        // synchronous one has been given by the time the call returns, and is looked at directly.
        if (async) {
            EXPECT_TRUE(WaitFor([&] { return callback->Results().size() >= 1; }));
        }
        const auto results = callback->Results();
        if (async) {
            EXPECT_EQ(1u, results.size());
        } else if (SUCCEEDED(returned)) {
            EXPECT_EQ(0u, results.size());
        } else {
            // At most one result: the expected 1 is compared as greater than or equal to the
            // number heard.
            EXPECT_GE(1u, results.size());
        }
        // The callback must hear the same code as the caller got. After a successful start nothing
        // is asserted about the code in the answer.
        if (!results.empty() && FAILED(returned)) {
            EXPECT_EQ(returned, results[0].hr);
        }
        for (const auto& r : results) EXPECT_EQ(7u, r.userDef);
        // The callback is shared by the sweeps, so a result left here would be counted in the next
        // run.
        callback->Clear();
    }

    // Sweeps one kind of event retrieval. A null rip is synchronous and silent, otherwise
    // rip->callType decides. The two reference arguments matter only for synchronous calls,
    // because an asynchronous one hands its records to the callback and not to the caller.
    void SweepRetrieval(const std::string& name, OrvInParams* rip, OrvEventLogRetrievalMode mode,
                        const std::vector<RecordValue>& reference,
                        const OrvRetrievalParams& referenceRetrieval) {
        orvrel::SweepOperation(name, [&](Trial& t) {
            OrvComPtr<IOrvEventLog> accessor = Bound();
            // The values 1 to 4 are there to be recognised: a failing call that cleared or partly
            // filled the record would differ from the copy taken in the next line.
            OrvRetrievalParams p = {0, {{1, 2, 3, 4}}, kBatch, 0};
            const OrvRetrievalParams before = p;
            // Starts as a non-null address that no enumerator can have. If the call leaves it
            // alone, that is told apart from a call that stored null.
            IEnumEvents* raw = reinterpret_cast<IEnumEvents*>(&p);
            const HRESULT hr = t.Armed([&] {
                // GetEnumEvents takes no mode, so it stands in for the FIFO case without
                // parameters. The other combinations go through GetEnumEvents2.
                return mode == EventLogRetrievalMode_FIFO && !rip
                           ? accessor->GetEnumEvents(rip, &p, &raw)
                           : accessor->GetEnumEvents2(rip, mode, &p, &raw);
            });
            // The placeholder must not reach the smart pointer, which would call Release on
            // something that is not a COM object. Anything else the call stored is owned from here
            // on, also after a failure, so it is freed even when the test reports it.
            OrvComPtr<IEnumEvents> e = OrvComPtr<IEnumEvents>::Attach(
                raw == reinterpret_cast<IEnumEvents*>(&p) ? nullptr : raw);
            EXPECT_NE(reinterpret_cast<IEnumEvents*>(&p), raw) << "the enumerator pointer was not set";
            EXPECT_TRUE(HasWholeErrorText(accessor.get()));
            // Only a synchronous success delivers records through the out pointer. An asynchronous
            // S_OK means the request was started and is checked in the other branch.
            if (hr == S_OK && (!rip || rip->callType == Sync)) {
                // A failed ASSERT leaves this lambda only. SweepOperation sees the fatal failure
                // after the run and stops trying further allocations.
                ASSERT_TRUE(e);
                EXPECT_TRUE(IsReferenceBatch(orvtest::InPlaceRecords(e.get()), reference));
                const std::wstring fault = orvcheck::EnumeratorFault(e.get(), kBatch);
                EXPECT_TRUE(fault.empty()) << orvcheck::Printable(fault);
                EXPECT_EQ(referenceRetrieval.mark, p.mark);
                EXPECT_EQ(kBatch, p.noOfElts);
                EXPECT_EQ(referenceRetrieval.bLast, p.bLast);
            } else {
                // S_OK gets here only for an asynchronous call. Among failures E_FAIL is accepted
                // beside E_OUTOFMEMORY.
                EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {E_FAIL})) << std::hex << hr;
                EXPECT_FALSE(e) << "a failed or asynchronous retrieval handed out an enumerator";
                // Compares the whole record bytewise with the copy made before the call, so a
                // change to any member counts.
                EXPECT_EQ(0, std::memcmp(&before, &p, sizeof p)) << "the retrieval record changed";
            }
            if (rip) ExpectCallbackHeard(hr, rip->callType == Async);
        }, &figures, server.Control());
    }

    // Declared before the other members and therefore destroyed after them.
    orvrel::ServerUnderTest server;
    OrvComPtr<orvtest::RecordingCallback> callback;
    // A member rather than a local of SetUp, because both parameter records keep its address.
    GUID callbackIid = IID_IOrvEventCallback;
    OrvInParams asyncRip{};
    OrvInParams syncRip{};
    LONG referenceCount = 0;
    LONG referenceBufferSize = 0;
    std::vector<RecordValue> referenceFifo, referenceLifo, referenceOtherFifo;
    OrvRetrievalParams referenceFifoRetrieval{}, referenceLifoRetrieval{};
    std::wstring referenceReply;
    // Each sweep appends one line, and the test prints them together at its end.
    std::vector<orvrel::SweepFigure> figures;
};

// Inside each lambda everything outside Armed runs without faults, so strings and accessors are
// made before the armed call and checks follow it. A failed ASSERT in a lambda does not end the
// test, but the fatal failure stays recorded for the whole test: later sweeps then stop after
// their first fault run.
TEST_F(FaultSweep, EveryPublicOperation) {
    // Binding.
    orvrel::SweepOperation("Init, first binding (connects)", [&](Trial& t) {
        // Made without a URL and so not bound, which puts the connecting inside the armed Init.
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        ASSERT_TRUE(accessor);
        OrvBstr url = OrvBstr::Copy(kLog);
        const HRESULT hr = t.Armed([&] { return accessor->Init(url.get()); });
        EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {})) << std::hex << hr;
        EXPECT_TRUE(HasWholeErrorText(accessor.get()));
        // Bound or not bound, never half bound: a failed Init connects on
        // the next try.
        if (FAILED(hr)) { EXPECT_EQ(S_OK, accessor->Init(url.get())); }
        // Run in both outcomes. After a failure it shows that the retried Init left a fully
        // working accessor.
        EXPECT_TRUE(IsReferenceBatch(Batch(accessor.get(), EventLogRetrievalMode_FIFO, nullptr),
                                     referenceFifo));
    }, &figures, server.Control());

    orvrel::SweepOperation("Init, moving to another log of the controller", [&](Trial& t) {
        OrvComPtr<IOrvEventLog> accessor = Bound();
        // Copied before arming. Otherwise the first fault could hit the test's own string instead
        // of the component.
        OrvBstr url = OrvBstr::Copy(kOtherLog);
        const HRESULT hr = t.Armed([&] { return accessor->Init(url.get()); });
        EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {})) << std::hex << hr;
        EXPECT_TRUE(HasWholeErrorText(accessor.get()));
        // The requests go to the new log, or still to the old one.
        EXPECT_TRUE(IsReferenceBatch(Batch(accessor.get(), EventLogRetrievalMode_FIFO, nullptr),
                                     hr == S_OK ? referenceOtherFifo : referenceFifo));
    }, &figures, server.Control());

    // Scalar requests, synchronous with a callback and asynchronous.
    struct Scalar {
        const char* name;
        // Chooses the method, and with it the reference value: GetLogBufferSize when true,
        // GetNumberOfEvents when false.
        bool bufferSize;
        bool async;
    };
    for (const Scalar& s : {Scalar{"GetNumberOfEvents, synchronous", false, false},
                            Scalar{"GetNumberOfEvents, asynchronous", false, true},
                            Scalar{"GetLogBufferSize, synchronous", true, false},
                            Scalar{"GetLogBufferSize, asynchronous", true, true}}) {
        orvrel::SweepOperation(s.name, [&](Trial& t) {
            OrvComPtr<IOrvEventLog> accessor = Bound();
            OrvInParams* rip = s.async ? &asyncRip : &syncRip;
            // A value neither request should produce. It must survive a failure and also an
            // asynchronous start, whose number goes to the callback.
            LONG n = -77;
            const HRESULT hr = t.Armed([&] {
                return s.bufferSize ? accessor->GetLogBufferSize(rip, &n)
                                    : accessor->GetNumberOfEvents(rip, &n);
            });
            EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {E_FAIL})) << std::hex << hr;
            EXPECT_TRUE(HasWholeErrorText(accessor.get()));
            if (hr == S_OK && !s.async) {
                EXPECT_EQ(s.bufferSize ? referenceBufferSize : referenceCount, n);
            } else {
                EXPECT_EQ(-77, n);
            }
            ExpectCallbackHeard(hr, s.async);
        }, &figures, server.Control());
    }

    struct Clearing {
        const char* name;
        bool allLogs;
        bool async;
    };
    for (const Clearing& c : {Clearing{"ClearLog, synchronous", false, false},
                              Clearing{"ClearLog, asynchronous", false, true},
                              Clearing{"ClearAllLogs, synchronous", true, false},
                              Clearing{"ClearAllLogs, asynchronous", true, true}}) {
        orvrel::SweepOperation(c.name, [&](Trial& t) {
            // Uses the log set aside for this. Clearing kLog would empty the batches that the
            // sweeps below compare with.
            OrvComPtr<IOrvEventLog> accessor = Bound(kClearedLog);
            OrvInParams* rip = c.async ? &asyncRip : &syncRip;
            const HRESULT hr = t.Armed([&] {
                return c.allLogs ? accessor->ClearAllLogs(rip) : accessor->ClearLog(rip);
            });
            // Unlike the scalar requests, clearing has no E_FAIL among its accepted results.
            EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {})) << std::hex << hr;
            EXPECT_TRUE(HasWholeErrorText(accessor.get()));
            ExpectCallbackHeard(hr, c.async);
        }, &figures, server.Control());
    }

    // Event retrieval, and the client's own unpacking of a delivered reply.
    SweepRetrieval("GetEnumEvents, synchronous", nullptr, EventLogRetrievalMode_FIFO, referenceFifo,
                   referenceFifoRetrieval);
    // With parameters given, the call goes through GetEnumEvents2, and the callback must stay
    // silent on success.
    SweepRetrieval("GetEnumEvents2 LIFO, synchronous with callback", &syncRip,
                   EventLogRetrievalMode_LIFO, referenceLifo, referenceLifoRetrieval);
    // The FIFO references only fill the parameters here. This run checks the returned code, the
    // untouched out record and the single answer.
    SweepRetrieval("GetEnumEvents2 FIFO, asynchronous", &asyncRip, EventLogRetrievalMode_FIFO,
                   referenceFifo, referenceFifoRetrieval);

    orvrel::SweepOperation("UnpackEnumEvents of a delivered reply", [&](Trial& t) {
        // Not bound to any log: unpacking works on the text it is given.
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        OrvVariant reply;
        reply.get()->vt = VT_BSTR;
        // Built anew in each run, outside Armed, and owned by the OrvVariant. The explicit length
        // carries the whole text over, whatever characters it contains.
        reply.get()->bstrVal = SysAllocStringLen(referenceReply.data(),
                                                 static_cast<UINT>(referenceReply.size()));
        OrvRetrievalParams p = {0, {{1, 2, 3, 4}}, 99, 0};
        const OrvRetrievalParams before = p;
        OrvComPtr<IEnumEvents> e;
        const HRESULT hr = t.Armed([&] { return accessor->UnpackEnumEvents(reply.get(), &p, e.put()); });
        if (hr == S_OK) {
            ASSERT_TRUE(e);
            EXPECT_TRUE(IsReferenceBatch(orvtest::InPlaceRecords(e.get()), referenceFifo));
            EXPECT_EQ(referenceFifoRetrieval.mark, p.mark);
        } else {
            // A record or the array that lost its memory, or the enumerator
            // that could not be made.
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            // Neither an enumerator nor a changed retrieval record may come from a failed
            // unpacking, so a caller can try again with the same record.
            EXPECT_FALSE(e);
            EXPECT_EQ(0, std::memcmp(&before, &p, sizeof p));
            const std::wstring text = orvcheck::ErrorTextOf(accessor.get());
            EXPECT_TRUE(orvcheck::IsLocatedErrorText(text, L"", 1) ||
                        orvcheck::IsLocatedErrorText(
                            text, L"UnpackEnumEvents. Could not create enumerator", 1))
                << orvcheck::Printable(text);
        }
    }, &figures, server.Control());

    // Scalar unpacking: the success path allocates nothing; the failure path
    // allocates its error text.
    struct Unpack {
        const char* name;
        const wchar_t* text;
        // Chooses UnpackSequenceNumber with an unsigned result when true, UnpackNumberOfEvents
        // with a signed one when false.
        bool sequenceNumber;
    };
    for (const Unpack& u : {Unpack{"UnpackNumberOfEvents, valid reply", L"-NoOfEvents 12", false},
                            Unpack{"UnpackNumberOfEvents, invalid reply", L"-NoOfEvents x", false},
                            Unpack{"UnpackSequenceNumber, valid reply", L"-SeqNo 12", true},
                            Unpack{"UnpackSequenceNumber, invalid reply", L"-SeqNo x", true}}) {
        orvrel::SweepOperation(u.name, [&](Trial& t) {
            OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
            OrvVariant reply;
            reply.get()->vt = VT_BSTR;
            reply.get()->bstrVal = SysAllocString(u.text);
            LONG n = -77;
            ULONG seq = 77;
            const HRESULT hr = t.Armed([&] {
                return u.sequenceNumber ? accessor->UnpackSequenceNumber(reply.get(), &seq)
                                        : accessor->UnpackNumberOfEvents(reply.get(), &n);
            });
            // The last character tells the cases apart: "-SeqNo 12" ends in 2 and is valid,
            // "-SeqNo x" ends in x and must be refused. A new case must keep to this.
            const bool valid = u.text[std::wcslen(u.text) - 1] != L'x';
            // The code is fixed by the input alone. An invalid reply gives E_FAIL even when the
            // allocation for its error text fails, so E_OUTOFMEMORY is not accepted here.
            EXPECT_EQ(valid ? S_OK : E_FAIL, hr);
            EXPECT_TRUE(HasWholeErrorText(accessor.get()));
            // Both valid texts carry 12, so one comparison serves either method once the unsigned
            // number is converted.
            if (valid) { EXPECT_EQ(12, u.sequenceNumber ? static_cast<LONG>(seq) : n); }
        }, &figures, server.Control());
    }

    // Subscriptions.
    orvtest::CountingSink sink;
    // The subscription parameters below keep the addresses of this IID and of the sink. Both are
    // locals of the test, so they outlive the two subscription sweeps.
    GUID sinkIid = IID_IOrvEventSink;
    OrvEventParams rep = {&sinkIid, &sink, NewEventAllLogs, 1000, 5, data};
    orvrel::SweepOperation("Subscribe", [&](Trial& t) {
        OrvComPtr<IOrvEventLog> accessor = Bound();
        OrvComPtr<IOrvSubscribe> s = SubscribeOf(accessor.get());
        // A recognisable start value. After a success it must have been replaced, which shows that
        // a cookie was really handed out.
        ULONG cookie = 0xC00C1Eu;
        const HRESULT hr = t.Armed([&] { return s->Subscribe(&syncRip, &rep, &cookie); });
        EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {})) << std::hex << hr;
        EXPECT_TRUE(HasWholeErrorText(accessor.get()));
        ExpectCallbackHeard(hr, false);
        if (hr == S_OK) {
            EXPECT_NE(0xC00C1Eu, cookie);
            EXPECT_EQ(S_OK, s->Unsubscribe(nullptr, cookie));
        }
        // Both references to the accessor must go before the sink is looked at. The count is
        // waited for because the sink may be let go on another thread, and a count of 1 means that
        // nobody but the test holds it.
        s.reset();
        accessor.reset();
        EXPECT_TRUE(WaitFor([&] { return sink.refs.load() == 1; })) << "the sink is still held";
    }, &figures, server.Control());

    orvrel::SweepOperation("Unsubscribe", [&](Trial& t) {
        OrvComPtr<IOrvEventLog> accessor = Bound();
        OrvComPtr<IOrvSubscribe> s = SubscribeOf(accessor.get());
        ULONG cookie = 0;
        // Subscribes without faults and without a callback, so the armed Unsubscribe is the only
        // call the callback could hear of.
        ASSERT_EQ(S_OK, s->Subscribe(nullptr, &rep, &cookie));
        const HRESULT hr = t.Armed([&] { return s->Unsubscribe(&syncRip, cookie); });
        EXPECT_TRUE(hr == S_OK || IsOutOfMemoryOr(hr, {})) << std::hex << hr;
        EXPECT_TRUE(HasWholeErrorText(accessor.get()));
        ExpectCallbackHeard(hr, false);
        // A failed Unsubscribe leaves the subscription to be ended again; a
        // successful one leaves nothing to end.
        if (FAILED(hr)) {
            EXPECT_EQ(S_OK, s->Unsubscribe(nullptr, cookie));
        } else {
            // The cookie must have stopped working, so a second attempt has to fail. Which code it
            // fails with is left open.
            EXPECT_TRUE(FAILED(s->Unsubscribe(nullptr, cookie)));
        }
        s.reset();
        accessor.reset();
        EXPECT_TRUE(WaitFor([&] { return sink.refs.load() == 1; })) << "the sink is still held";
    }, &figures, server.Control());

    // The error text itself.
    orvrel::SweepOperation("GetLastErrorInfo", [&](Trial& t) {
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        OrvBstr bad = OrvBstr::Copy(L"bad");
        // A URL that is refused puts a known text into the accessor, so the armed call has
        // something to copy.
        ASSERT_EQ(E_INVALIDARG, accessor->Init(bad.get()));
        OrvComPtr<IOrvHelperBase> base;
        ASSERT_EQ(S_OK, accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()));
        // A placeholder that is not a BSTR. On failure the method must replace it with null, which
        // is checked below.
        BSTR text = reinterpret_cast<BSTR>(&t);
        const HRESULT hr = t.Armed([&] { return base->GetLastErrorInfo(&text); });
        // Takes the string over only after S_OK. Freeing the placeholder would hand the allocator
        // a pointer it did not give out.
        OrvBstr owned(hr == S_OK ? text : nullptr);
        if (hr == S_OK) {
            EXPECT_TRUE(orvcheck::IsLocatedErrorText(std::wstring(text, SysStringLen(text)),
                                                     L"OrvEventLog::Init - Bad Url", 1));
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, text);
        }
    }, &figures, server.Control());

    struct SetError {
        const char* name;
        // True passes a string, which is accepted. False passes a number, which must be refused
        // with E_FAIL.
        bool bstr;
    };
    for (const SetError& c : {SetError{"SetLastErrorInfo with a VT_BSTR", true},
                              SetError{"SetLastErrorInfo with a VT_I4", false}}) {
        orvrel::SweepOperation(c.name, [&](Trial& t) {
            OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
            OrvBstr bad = OrvBstr::Copy(L"bad");
            ASSERT_EQ(E_INVALIDARG, accessor->Init(bad.get()));
            // Read before arming, so that the comparison after a failed replacement has the true
            // earlier text.
            const std::wstring old = orvcheck::ErrorTextOf(accessor.get());
            OrvComPtr<IOrvHelperBase> base;
            ASSERT_EQ(S_OK, accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()));
            OrvVariant value;
            if (c.bstr) {
                value.get()->vt = VT_BSTR;
                value.get()->bstrVal = SysAllocString(L"abc");
            } else {
                value.get()->vt = VT_I4;
                value.get()->lVal = 3;
            }
            const HRESULT hr = t.Armed([&] { return base->SetLastErrorInfo(value.get()); });
            const std::wstring now = orvcheck::ErrorTextOf(accessor.get());
            // The result decides what is checked, not whether the fault was reached: any run that
            // reports E_OUTOFMEMORY must have left the old text in place.
            if (hr == E_OUTOFMEMORY) {
                EXPECT_EQ(old, now) << "a failed replacement must keep the old text";
            } else {
                EXPECT_EQ(c.bstr ? S_OK : E_FAIL, hr);
                EXPECT_EQ(c.bstr ? L"abc" : L"", now);
            }
        }, &figures, server.Control());
    }

    // The class factory.
    orvrel::SweepOperation("IClassFactory::CreateInstance, plain", [&](Trial& t) {
        OrvComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, server.GetClassObject(IID_IClassFactory, factory.put_void()));
        // Starts as a pointer that is not an object, so a failing CreateInstance has to store null
        // for the check below to pass. It is attached only after S_OK.
        IOrvEventLog* raw = reinterpret_cast<IOrvEventLog*>(&t);
        const HRESULT hr = t.Armed([&] {
            return factory->CreateInstance(nullptr, IID_IOrvEventLog, reinterpret_cast<void**>(&raw));
        });
        OrvComPtr<IOrvEventLog> accessor = OrvComPtr<IOrvEventLog>::Attach(hr == S_OK ? raw : nullptr);
        if (hr == S_OK) {
            OrvBstr url = OrvBstr::Copy(kLog);
            // Binding shows that the new object is complete and not merely allocated.
            EXPECT_EQ(S_OK, accessor->Init(url.get()));
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, raw);
        }
    }, &figures, server.Control());

    orvrel::SweepOperation("IClassFactory::CreateInstance, aggregated", [&](Trial& t) {
        OrvComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, server.GetClassObject(IID_IClassFactory, factory.put_void()));
        CountingOuter outer;
        // COM requires aggregated creation to ask for IUnknown, because the outer object needs the
        // inner one's own IUnknown to control its lifetime.
        IUnknown* inner = reinterpret_cast<IUnknown*>(&t);
        const HRESULT hr = t.Armed([&] {
            return factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner));
        });
        if (hr == S_OK) {
            // This is the inner object's own count, not the outer's. Reaching 0 here destroys it,
            // so no smart pointer is used.
            EXPECT_EQ(0u, inner->Release());
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, inner);
        }
        // Holds in both outcomes: whatever the inner object took from the outer during creation
        // must have been given back.
        EXPECT_EQ(1, outer.refs.load());
    }, &figures, server.Control());

    orvrel::SweepOperation("DllGetClassObject, first request", [&](Trial& t) {
        // As a fresh load of the module: no class factory made yet.
        OrvEventLogModuleStop();
        // Restarted in each run, faults off. Without this the factory made in the warm-up run
        // could be reused, and there would be no first request left to fail.
        OrvEventLogModuleStart(nullptr);
        // Read after the restart, so it is the level to which this trial has to return.
        const LONG locks = g_orvEventLogModule.GetLockCount();
        IClassFactory* raw = reinterpret_cast<IClassFactory*>(&t);
        const HRESULT hr = t.Armed([&] {
            return DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, reinterpret_cast<void**>(&raw));
        });
        OrvComPtr<IClassFactory> factory = OrvComPtr<IClassFactory>::Attach(hr == S_OK ? raw : nullptr);
        if (hr != S_OK) {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, raw);
        }
        // Released before the comparison, so that the trial's own reference cannot account for a
        // difference in the lock count.
        factory.reset();
        EXPECT_EQ(locks, g_orvEventLogModule.GetLockCount());
    }, &figures, server.Control());

    orvrel::PrintSweepFigures(figures);
}

// Sweeps the enumerator's methods. Each trial takes an enumerator from fresh, arms one method,
// then walks what is left with walkFrom and compares it with tail. That shows both that the
// records are whole and that the position is right.
TEST_F(FaultSweep, EveryEnumeratorMethod) {
    // Each trial walks a fresh enumerator of the reference batch, moved to
    // `at` first, without faults.
    auto fresh = [&](ULONG at) {
        // Released when the lambda returns, so the trials use an enumerator whose accessor
        // reference here is already gone.
        OrvComPtr<IOrvEventLog> accessor = Bound();
        OrvRetrievalParams p = {0, {{0, 0, 0, 0}}, kBatch, 0};
        OrvComPtr<IEnumEvents> e;
        EXPECT_EQ(S_OK, accessor->GetEnumEvents(nullptr, &p, e.put()));
        if (e && at) { EXPECT_EQ(S_OK, e->Skip(at)); }
        return e;
    };
    // The records a fault-free walk gives from index `from` on.
    auto walkFrom = [&](IEnumEvents* e) {
        // Starts at the enumerator's current position and leaves it at the end. Fetching one at a
        // time, it stops at the first call that does not give S_OK with one record. Each copy is
        // turned into a value and then freed, or the sweep would count it as a leak.
        std::vector<RecordValue> rest;
        for (;;) {
            OrvElogMsg r;
            ULONG fetched = 0;
            if (e->RemNext(1, &r, &fetched) != S_OK || fetched != 1) break;
            rest.push_back(orvtest::ValueOf(r));
            orvtest::FreeRecordCopy(r);
        }
        return rest;
    };
    auto tail = [&](ULONG from) {
        // The start must not exceed the batch size. Starting at 4 gives an empty vector, which is
        // what a walk from the end returns.
        return std::vector<RecordValue>(referenceFifo.begin() + from, referenceFifo.end());
    };

    struct Fetch {
        const char* name;
        // The position before the armed call, at most kBatch, because the number of records left
        // is computed by unsigned subtraction.
        ULONG at;
        ULONG count;
    };
    for (const Fetch& f : {Fetch{"RemNext of one record", 0, 1}, Fetch{"RemNext of the whole batch", 0, 4},
                           Fetch{"RemNext past the end", 2, 5}}) {
        orvrel::SweepOperation(f.name, [&](Trial& t) {
            OrvComPtr<IEnumEvents> e = fresh(f.at);
            ASSERT_TRUE(e);
            std::vector<OrvElogMsg> buffer(f.count);
            // Gives each slot a known pattern, so that after a failure IsUntouched can tell an
            // unwritten slot from one that was written to.
            std::memset(buffer.data(), 0xA5, buffer.size() * sizeof(OrvElogMsg));
            ULONG fetched = 0xFFFFu;
            const HRESULT hr = t.Armed([&] { return e->RemNext(f.count, buffer.data(), &fetched); });
            // The smaller of what is left and what is asked for. From position 2 asking for 5, 4 -
            // 2 = 2 is below 5, so 2 records and S_FALSE are expected. From 0 asking for 1, it is
            // 1 record and S_OK.
            const ULONG available = kBatch - f.at < f.count ? kBatch - f.at : f.count;
            if (SUCCEEDED(hr)) {
                EXPECT_EQ(available == f.count ? S_OK : S_FALSE, hr);
                // Fatal on purpose: the loop below reads and frees as many slots as fetched says,
                // and unwritten ones hold only the fill pattern.
                ASSERT_EQ(available, fetched);
                std::vector<RecordValue> got;
                for (ULONG i = 0; i < fetched; ++i) {
                    EXPECT_TRUE(orvcheck::RecordFault(buffer[i]).empty());
                    got.push_back(orvtest::ValueOf(buffer[i]));
                    // The caller owns the copies RemNext makes, so they are freed here, after
                    // their values have been taken.
                    orvtest::FreeRecordCopy(buffer[i]);
                }
                EXPECT_TRUE(IsReferenceBatch(got, std::vector<RecordValue>(referenceFifo.begin() + f.at,
                                                                           referenceFifo.begin() + f.at + available)));
                // The enumerator must have moved on by exactly the records delivered. After one
                // record from position 0, the last three remain.
                EXPECT_TRUE(IsReferenceBatch(walkFrom(e.get()), tail(f.at + available)));
            } else {
                // Nothing handed out, nothing consumed: each slot holds no
                // arguments, or is as the caller left it.
                EXPECT_EQ(E_OUTOFMEMORY, hr);
                EXPECT_EQ(0u, fetched);
                for (ULONG i = 0; i < f.count; ++i) {
                    // A caller may free each slot after a failure, so a null argument pointer must
                    // come with a count of 0. A slot with a non-null pointer must still hold the
                    // fill pattern in every byte.
                    EXPECT_TRUE(buffer[i].arguments == nullptr ? buffer[i].noArgs == 0
                                                               : IsUntouched(buffer[i]))
                        << "slot " << i << " holds something to free";
                }
                // The position must be back where it was, even if some records had been copied
                // before the fault.
                EXPECT_TRUE(IsReferenceBatch(walkFrom(e.get()), tail(f.at)));
            }
        }, &figures, server.Control());
    }

    orvrel::SweepOperation("Clone in the middle", [&](Trial& t) {
        // Position 2 lies between start and end, so a source that was reset or run to its end by a
        // failed Clone would show.
        OrvComPtr<IEnumEvents> e = fresh(2);
        ASSERT_TRUE(e);
        IEnumEvents* raw = reinterpret_cast<IEnumEvents*>(&t);
        const HRESULT hr = t.Armed([&] { return e->Clone(&raw); });
        OrvComPtr<IEnumEvents> clone = OrvComPtr<IEnumEvents>::Attach(hr == S_OK ? raw : nullptr);
        if (hr == S_OK) {
            const std::wstring fault = orvcheck::EnumeratorFault(clone.get(), kBatch);
            EXPECT_TRUE(fault.empty()) << orvcheck::Printable(fault);
            // Puts the clone at a known position whatever the check before did to it, so that the
            // walk below can be compared with the last two records.
            clone->Reset();
            clone->Skip(2);
            e.reset();  // the clone owns its own copy
            EXPECT_TRUE(IsReferenceBatch(walkFrom(clone.get()), tail(2)));
        } else {
            // Nothing handed out; the source is as it was, position included.
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, raw);
            EXPECT_TRUE(IsReferenceBatch(walkFrom(e.get()), tail(2)));
        }
    }, &figures, server.Control());

    struct Simple {
        const char* name;
        std::function<HRESULT(IEnumEvents*)> call;
        // Where the walk after the call must begin, given that each trial starts at position 1.
        // Skip(2) leads to 1 + 2 = 3, Reset to 0, and calls that must not move the enumerator keep
        // 1.
        ULONG positionAfter;
    };
    // Sort, Filter and UnFilter are expected to answer S_OK and change neither order, content nor
    // position, since the walk afterwards is compared with the plain reference batch.
    const Simple simple[] = {
        {"Skip", [](IEnumEvents* e) { return e->Skip(2); }, 3},
        {"Reset", [](IEnumEvents* e) { return e->Reset(); }, 0},
        {"Sort", [](IEnumEvents* e) { return e->Sort(1); }, 1},
        {"Filter", [](IEnumEvents* e) { return e->Filter(2); }, 1},
        {"UnFilter", [](IEnumEvents* e) { return e->UnFilter(); }, 1},
        {"QueryInterface for IOrvEnumInternal and GetElems",
         [](IEnumEvents* e) {
             // Released when the lambda ends, still inside the armed call, so the release is
             // covered by the sweep too.
             OrvComPtr<IOrvEnumInternal> internal;
             HRESULT hr = e->QueryInterface(IID_IOrvEnumInternal, internal.put_void());
             ULONG n = 0;
             OrvElogMsg* records = nullptr;
             if (SUCCEEDED(hr)) hr = internal->GetElems(&n, &records);
             // Turns the answer into one code: a wrong count or a null array becomes E_FAIL, which
             // the trial reports. The array is not freed here.
             return SUCCEEDED(hr) && n == kBatch && records ? S_OK : E_FAIL;
         },
         1},
        {"AddRef and Release",
         [](IEnumEvents* e) { return e->AddRef() == 2 && e->Release() == 1 ? S_OK : E_FAIL; }, 1},
    };
    for (const Simple& s : simple) {
        orvrel::SweepOperation(s.name, [&](Trial& t) {
            OrvComPtr<IEnumEvents> e = fresh(1);
            ASSERT_TRUE(e);
            // S_OK is demanded in each run, with or without a fault. If one of these methods came
            // to allocate and reported the failure, this line would show it.
            EXPECT_EQ(S_OK, t.Armed([&] { return s.call(e.get()); }));
            EXPECT_TRUE(IsReferenceBatch(walkFrom(e.get()), tail(s.positionAfter)));
        }, &figures, server.Control());
    }

    // Prints the sweeps of this test only, as the other test has its own fixture.
    orvrel::PrintSweepFigures(figures);
}

}  // namespace
