// Memory exhaustion as a client under Windows meets it: the real runtime's
// task allocator, made to fail through a malloc spy at each allocation that
// UnpackEnumEvents, RemNext and Clone of the real OrvEventLog.dll make on a
// reply with string arguments. Every run gives whole records equal to the
// reference, or E_OUTOFMEMORY with nothing handed out and the retrieval
// record as it was; nothing it allocated stays allocated, and the module
// can unload afterwards.
#include "OrvHolders.h"
#include "tests/reliability/FailingMallocSpy.h"
#include "tests/reliability/RecordChecks.h"
#include "tests/reliability/ServerUnderTest.h"
#include "tests/support/EventRecords.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using orvtest::ArgumentValue;
using orvtest::RecordValue;

namespace {

// Two records in the controller's form (the second with an empty string)
// and one that only the general parser reads.
const wchar_t kReply[] =
    L"-NoMess,All 3,1\t"
    L"-Type \"Warning\" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
    L"-paramType F L S -params \"2.5\" \"3\" \"two words\"\t"
    L"-Type \"Error\" -SQN 1032 -Domain 2 -Number 7 -TimeStamp 1000000060 "
    L"-paramType S S -params \"alpha\" \"\"\t"
    L"-SQN 1033 -paramType S L -params \"beta\" \"4\"\t";
constexpr ULONG kRecords = 3;

ArgumentValue Real(float f) { return {ElogFloat, f, 0, L"", false}; }
ArgumentValue Long(LONG n) { return {ElogLong, 0, n, L"", false}; }
ArgumentValue Str(const wchar_t* text) { return {ElogStr, 0, 0, text, false}; }

const std::vector<RecordValue>& Reference() {
    static const std::vector<RecordValue> records = {
        {ElogWarning, 1, 10002, 1031, 126444736000000000ull,
         {Real(2.5f), Long(3), Str(L"two words")}, true},
        {ElogError, 2, 7, 1032, 126444736600000000ull, {Str(L"alpha"), Str(L"")}, true},
        {ElogNoType, 0xFFFFFFFFu, 0, 1033, 0, {Str(L"beta"), Long(4)}, true},
    };
    return records;
}

std::vector<RecordValue> ReferenceFrom(std::size_t first) {
    return std::vector<RecordValue>(Reference().begin() + first, Reference().end());
}

// Whether a slot of the caller's array holds nothing to free: no arguments,
// or still the 0xA5 bytes it was filled with.
bool HoldsNothingToFree(const OrvElogMsg& slot) {
    if (!slot.arguments) return slot.noArgs == 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&slot);
    for (std::size_t i = 0; i < sizeof slot; ++i) {
        if (bytes[i] != 0xA5) return false;
    }
    return true;
}

class TaskMemoryFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, server.Start());
        ASSERT_EQ(S_OK, orvrel::FailingMallocSpy::Register(&spy));
        registered = true;
    }
    void TearDown() override {
        spy.Disarm();
        // With blocks of the spy's time still alive the runtime revokes it
        // once they are freed; the spy is static, so it outlives that.
        if (registered) orvrel::FailingMallocSpy::Revoke();
        EXPECT_EQ(S_OK, server.Stop()) << "something the test made is still alive";
    }

    // An enumerator of the reply, made without faults.
    OrvComPtr<IEnumEvents> Unpacked(IOrvEventLog* accessor) {
        orvtest::BstrVariant reply(kReply);
        OrvRetrievalParams p = {};
        OrvComPtr<IEnumEvents> e;
        EXPECT_EQ(S_OK, accessor->UnpackEnumEvents(reply.get(), &p, e.put()));
        return e;
    }

    // Runs trial once counting the task-memory allocations that its call
    // makes (the trial arms the spy around that call alone), then once for
    // each of them failing. After every run everything the trial made is
    // released: what its call allocated must all be freed, and the module
    // must be free to unload.
    void Sweep(const std::function<void(unsigned long k)>& trial, unsigned long* allocations) {
        for (unsigned long k = 0; k == 0 || k <= *allocations; ++k) {
            SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << *allocations
                                              << " fails");
            trial(k);
            if (k == 0) {
                *allocations = spy.Counted();
            } else {
                EXPECT_TRUE(spy.Fired()) << "only " << spy.Counted() << " allocations were made";
            }
            EXPECT_EQ(0u, spy.LiveBlocks()) << "blocks of the call are still allocated";
            EXPECT_EQ(S_OK, server.CanUnloadNow());
            if (HasFatalFailure()) return;
        }
    }

    static orvrel::FailingMallocSpy spy;
    bool registered = false;
    orvrel::ServerUnderTest server;
};

orvrel::FailingMallocSpy TaskMemoryFaults::spy;

// The spy reaches the strings only if the runtime takes them from the task
// allocator and gives them back to it, with no cache in between.
TEST_F(TaskMemoryFaults, StringsComeFromTheTaskAllocatorAndGoBackToIt) {
    spy.Arm(0);
    BSTR text = SysAllocString(L"abc");
    spy.Disarm();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(1u, spy.Counted());
    EXPECT_EQ(1u, spy.LiveBlocks());
    SysFreeString(text);
    EXPECT_EQ(0u, spy.LiveBlocks()) << "the runtime kept the freed string in a cache";

    spy.Arm(1);
    text = SysAllocString(L"abc");
    spy.Disarm();
    EXPECT_EQ(nullptr, text);
    EXPECT_TRUE(spy.Fired());
    SysFreeString(text);
}

TEST_F(TaskMemoryFaults, UnpackEnumEvents) {
    unsigned long allocations = 0;
    Sweep([&](unsigned long k) {
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        ASSERT_TRUE(accessor);
        orvtest::BstrVariant reply(kReply);
        OrvRetrievalParams p = {77, {{1, 2, 3, 4}}, 55, 66};
        const OrvRetrievalParams before = p;
        IEnumEvents* raw = reinterpret_cast<IEnumEvents*>(&p);
        spy.Arm(k);
        const HRESULT hr = accessor->UnpackEnumEvents(reply.get(), &p, &raw);
        spy.Disarm();
        OrvComPtr<IEnumEvents> e = OrvComPtr<IEnumEvents>::Attach(hr == S_OK ? raw : nullptr);
        if (hr == S_OK) {
            EXPECT_TRUE(orvtest::SameValues(Reference(), orvtest::InPlaceRecords(e.get())));
            EXPECT_TRUE(orvtest::SameValues(Reference(), orvtest::DrainRecords(e.get())));
            EXPECT_EQ(1033u, p.mark);
            EXPECT_EQ(3, p.noOfElts);
            EXPECT_EQ(1, p.bLast);
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, raw);
            EXPECT_EQ(0, std::memcmp(&before, &p, sizeof p)) << "the retrieval record changed";
            const std::wstring text = orvcheck::ErrorTextOf(accessor.get());
            EXPECT_TRUE(orvcheck::IsLocatedErrorText(text, L"", 1)) << orvcheck::Printable(text);
        }
    }, &allocations);
    // The third record, not in the controller's form, is parsed with its
    // own argument array and string; then the one block that the arguments
    // and strings of all three end up in.
    EXPECT_EQ(3u, allocations);
}

TEST_F(TaskMemoryFaults, RemNextOfTheWholeBatch) {
    unsigned long allocations = 0;
    Sweep([&](unsigned long k) {
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        ASSERT_TRUE(accessor);
        OrvComPtr<IEnumEvents> e = Unpacked(accessor.get());
        ASSERT_TRUE(e);
        OrvElogMsg buffer[kRecords];
        std::memset(buffer, 0xA5, sizeof buffer);
        ULONG fetched = 0xdeadbeef;
        spy.Arm(k);
        const HRESULT hr = e->RemNext(kRecords, buffer, &fetched);
        spy.Disarm();
        if (hr == S_OK) {
            ASSERT_EQ(kRecords, fetched);
            std::vector<RecordValue> copies;
            for (OrvElogMsg& copy : buffer) {
                copies.push_back(orvtest::ValueOf(copy));
                orvtest::FreeRecordCopy(copy);
            }
            EXPECT_TRUE(orvtest::SameValues(Reference(), copies));
            EXPECT_TRUE(orvtest::DrainRecords(e.get()).empty());
        } else {
            // Nothing delivered, nothing consumed.
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(0u, fetched);
            for (ULONG i = 0; i < kRecords; ++i) {
                EXPECT_TRUE(HoldsNothingToFree(buffer[i])) << "slot " << i;
            }
            EXPECT_TRUE(orvtest::SameValues(Reference(), orvtest::DrainRecords(e.get())));
        }
    }, &allocations);
    // Per copy its argument block and its strings.
    EXPECT_EQ(7u, allocations);
}

TEST_F(TaskMemoryFaults, CloneInTheMiddle) {
    unsigned long allocations = 0;
    Sweep([&](unsigned long k) {
        OrvComPtr<IOrvEventLog> accessor = server.NewAccessor();
        ASSERT_TRUE(accessor);
        OrvComPtr<IEnumEvents> e = Unpacked(accessor.get());
        ASSERT_TRUE(e);
        ASSERT_EQ(S_OK, e->Skip(1));
        IEnumEvents* raw = reinterpret_cast<IEnumEvents*>(&k);
        spy.Arm(k);
        const HRESULT hr = e->Clone(&raw);
        spy.Disarm();
        OrvComPtr<IEnumEvents> clone = OrvComPtr<IEnumEvents>::Attach(hr == S_OK ? raw : nullptr);
        if (hr == S_OK) {
            e.reset();  // the clone holds its own records
            EXPECT_TRUE(orvtest::SameValues(ReferenceFrom(1), orvtest::DrainRecords(clone.get())));
        } else {
            // Nothing handed out; the source is as it was, position included.
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, raw);
            EXPECT_TRUE(orvtest::SameValues(ReferenceFrom(1), orvtest::DrainRecords(e.get())));
        }
    }, &allocations);
    // A clone copies every record, also those before the position.
    EXPECT_EQ(7u, allocations);
}

}  // namespace
