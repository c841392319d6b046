// Unpacking an event reply: the header, the record texts cut at tabs, the
// retrieval record written back, and the enumerator handed out.
#include "platform/OrvAllocationFaults.h"
#include "tests/support/EventRecords.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvtest;
namespace fault = orv::platform;

namespace {

const std::wstring kRecord1 =
    L"-Type \"Warning\" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
    L"-paramType F L S -params \"2.5\" \"3\" \"two words\"";
const std::wstring kRecord2 =
    L"-Type \"State Change\" -SQN 1032 -Domain 0 -Number 10015 -TimeStamp 1000000060";
const std::wstring kMismatch = L"UnpackEnumEvents - Mismatch in number of elements";
const std::wstring kTooLong = L"UnpackEnumEvents - Buffer to small";

class EventReply : public ::testing::Test {
protected:
    HRESULT Unpack(const std::wstring& text) {
        BstrVariant reply(text);
        enumerator.reset();
        return accessor->UnpackEnumEvents(reply.get(), &params, enumerator.put());
    }
    static OrvRetrievalParams Seeded() {
        OrvRetrievalParams p = {};
        p.mark = 777;
        p.noOfElts = 55;
        p.bLast = 66;
        for (ULONG& c : p.cursor.cursor) c = 0xdeadbeef;
        return p;
    }
    void ExpectUntouched() {
        EXPECT_EQ(777u, params.mark);
        EXPECT_EQ(55, params.noOfElts);
        EXPECT_EQ(66, params.bLast);
    }

    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvRetrievalParams params = Seeded();
    OrvComPtr<IEnumEvents> enumerator;
};

TEST_F(EventReply, WorkedExample) {
    ASSERT_EQ(S_OK, Unpack(L"-NoMess,All 2,1\t" + kRecord1 + L"\t" + kRecord2 + L"\t"));
    EXPECT_EQ(1032u, params.mark);
    EXPECT_EQ(2, params.noOfElts);
    EXPECT_EQ(1, params.bLast);
    for (ULONG c : params.cursor.cursor) EXPECT_EQ(0xdeadbeefu, c);
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));

    const auto records = DrainRecords(enumerator.get());
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(ElogWarning, records[0].type);
    EXPECT_EQ(1031u, records[0].sequenceNumber);
    EXPECT_EQ(1u, records[0].id);
    EXPECT_EQ(10002u, records[0].number);
    EXPECT_EQ(126444736000000000ull, records[0].time);
    ASSERT_EQ(3u, records[0].arguments.size());
    EXPECT_EQ(ElogFloat, records[0].arguments[0].kind);
    EXPECT_EQ(2.5f, records[0].arguments[0].real);
    EXPECT_EQ(ElogLong, records[0].arguments[1].kind);
    EXPECT_EQ(3, records[0].arguments[1].integer);
    EXPECT_EQ(ElogStr, records[0].arguments[2].kind);
    EXPECT_EQ(L"two words", records[0].arguments[2].text);

    EXPECT_EQ(ElogStateChange, records[1].type);
    EXPECT_EQ(1032u, records[1].sequenceNumber);
    EXPECT_EQ(0u, records[1].id);
    EXPECT_EQ(10015u, records[1].number);
    EXPECT_EQ(126444736600000000ull, records[1].time);
    EXPECT_TRUE(records[1].arguments.empty());

    // In place, a record without "-paramType" has no argument block at all.
    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    OrvElogMsg* first = nullptr;
    ASSERT_EQ(S_OK, internal->GetElems(nullptr, &first));
    EXPECT_EQ(nullptr, first[1].arguments);
    EXPECT_EQ(0u, first[1].noArgs);
}

TEST_F(EventReply, EmptyBatchKeepsTheMark) {
    for (const wchar_t* text : {L"-NoMess,All 0,1\t", L"-NoMess,All 0,1", L"-NoMess,All 0,1 rest\t"}) {
        SCOPED_TRACE(Narrow(text));
        params = Seeded();
        ASSERT_EQ(S_OK, Unpack(text));
        EXPECT_EQ(777u, params.mark);
        EXPECT_EQ(0, params.noOfElts);
        EXPECT_EQ(1, params.bLast);
        OrvElogMsg buffer[1];
        ULONG fetched = 9;
        EXPECT_EQ(S_FALSE, enumerator->RemNext(1, buffer, &fetched));
        EXPECT_EQ(0u, fetched);
    }
}

TEST_F(EventReply, HeaderForms) {
    static const struct {
        const wchar_t* header;
        bool valid;
        ULONG count;
        LONG last;
    } cases[] = {
        {L"-NoMess,All 1,0", true, 1, 0},
        {L"-NoMess,All1,0", true, 1, 0},
        {L"-NoMess,All  1, -3 whatever", true, 1, -3},
        {L"-NoMess,All 1,+2", true, 1, 2},
        {L" -NoMess,All 1,0", false, 0, 0},
        {L"-nomess,all 1,0", false, 0, 0},
        {L"-NoMess,All 1 0", false, 0, 0},
        {L"-NoMess,All 1 ,0", false, 0, 0},
        {L"-NoMess,All 1,", false, 0, 0},
        {L"-NoMess,All ,1", false, 0, 0},
        {L"-NoMess,All", false, 0, 0},
        {L"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.header));
        params = Seeded();
        const HRESULT hr = Unpack(std::wstring(c.header) + (c.count ? L"\t-SQN 5\t" : L"\t"));
        if (c.valid) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(static_cast<LONG>(c.count), params.noOfElts);
            EXPECT_EQ(c.last, params.bLast);
        } else {
            EXPECT_EQ(E_FAIL, hr);
            EXPECT_EQ(nullptr, enumerator.get());
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
            ExpectUntouched();
        }
    }
}

TEST_F(EventReply, RecordCountsAndLengths) {
    const std::wstring r2999(2999, L'x');
    const std::wstring r3000(3000, L'x');
    static const struct {
        const char* name;
        int header;  // the announced count
        std::wstring records;
        HRESULT hr;
        const std::wstring* message;
    } cases[] = {
        {"three texts for two", 2, L"-SQN 1\t-SQN 2\t-SQN 3\t", E_FAIL, &kMismatch},
        {"second text without its tab", 2, L"-SQN 1\t-SQN 2", E_FAIL, &kMismatch},
        {"no record at all", 1, L"", E_FAIL, &kMismatch},
        {"2999 characters", 1, r2999 + L"\t", S_OK, nullptr},
        {"3000 characters", 1, r3000 + L"\t", E_FAIL, &kTooLong},
        {"a tail of 2999 characters", 1, L"-SQN 1\t" + r2999, S_OK, nullptr},
        {"a tail of 3000 characters", 1, L"-SQN 1\t" + r3000, E_FAIL, &kTooLong},
        {"a count no text can hold", 1000000, L"-SQN 1\t", E_FAIL, &kMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An error text exists before the count is taken, so that replacing
        // it does not look like a leak.
        Unpack(L"no header");
        params = Seeded();
        const long bstrs = fault::LiveBstrs();
        const long blocks = fault::LiveTaskMemoryBlocks();
        const HRESULT hr =
            Unpack(L"-NoMess,All " + std::to_wstring(c.header) + L",0\t" + c.records);
        EXPECT_EQ(c.hr, hr);
        if (FAILED(hr)) {
            EXPECT_EQ(nullptr, enumerator.get());
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), *c.message, {true}));
            ExpectUntouched();
            // Everything parsed before the failure is freed.
            EXPECT_EQ(bstrs, fault::LiveBstrs());
            EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
        } else {
            EXPECT_EQ(c.header, params.noOfElts);
        }
    }
}

TEST_F(EventReply, EmptyRecordTextHasAllDefaults) {
    ASSERT_EQ(S_OK, Unpack(L"-NoMess,All 3,0\t-SQN 5\t\t-SQN 7\t"));
    const auto records = DrainRecords(enumerator.get());
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(ElogNoType, records[1].type);
    EXPECT_EQ(4294967295u, records[1].id);
    EXPECT_EQ(0u, records[1].number);
    EXPECT_EQ(1u, records[1].sequenceNumber);
    EXPECT_EQ(0ull, records[1].time);
    EXPECT_TRUE(records[1].arguments.empty());
}

TEST_F(EventReply, MarkIsTheLastRecordsEvenWhenAnEarlierOneIsHigher) {
    ASSERT_EQ(S_OK, Unpack(L"-NoMess,All 3,0\t-SQN 90\t-SQN 95\t-SQN 12\t"));
    EXPECT_EQ(12u, params.mark);
    EXPECT_EQ(3, params.noOfElts);
    EXPECT_EQ(0, params.bLast);
}

TEST_F(EventReply, ArgumentChecks) {
    BstrVariant reply(L"-NoMess,All 0,1\t");
    IEnumEvents* out = reinterpret_cast<IEnumEvents*>(1);
    EXPECT_EQ(E_POINTER, accessor->UnpackEnumEvents(reply.get(), nullptr, &out));
    EXPECT_EQ(reinterpret_cast<IEnumEvents*>(1), out);
    EXPECT_EQ(E_POINTER, accessor->UnpackEnumEvents(reply.get(), &params, nullptr));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
    EXPECT_EQ(E_INVALIDARG, accessor->UnpackEnumEvents(nullptr, &params, &out));
    EXPECT_EQ(nullptr, out);

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    BSTR text = SysAllocString(L"-NoMess,All 0,1\t");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = &text;
    for (VARIANT* v : {&number, &byRef}) {
        out = reinterpret_cast<IEnumEvents*>(1);
        EXPECT_EQ(E_FAIL, accessor->UnpackEnumEvents(v, &params, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()),
                                   L"UnpackEnumEvents - VARIANT does not contain BSTR", {true}));
    }
    SysFreeString(text);

    // A null BSTR is the empty text, whose header is missing.
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    EXPECT_EQ(E_FAIL, accessor->UnpackEnumEvents(&nullText, &params, &out));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"", {true}));
    ExpectUntouched();
}

TEST_F(EventReply, RecordsAreReadInPlaceThroughTheInternalInterface) {
    ASSERT_EQ(S_OK, Unpack(L"-NoMess,All 2,0\t-SQN 4\t-SQN 5\t"));
    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    ULONG n = 0;
    OrvElogMsg* first = nullptr;
    ASSERT_EQ(S_OK, internal->GetElems(&n, &first));
    ASSERT_EQ(2u, n);
    EXPECT_EQ(4u, first[0].sequenceNumber);
    EXPECT_EQ(5u, first[1].sequenceNumber);
}

// A batch takes the blocks of one that has been let go, never those of one
// still held: each enumerator's records stay as they were unpacked, in
// place and in the copies, however the batches overlap, and one that
// outlives its accessor keeps them too.
TEST_F(EventReply, BatchesStillHeldKeepTheirRecordsWhileLaterOnesAreUnpacked) {
    auto record = [](ULONG n) {
        const std::wstring number = std::to_wstring(n);
        return L"-Type \"Warning\" -SQN " + number + L" -Domain 1 -Number 10002 -TimeStamp " +
               number + L" -paramType S L -params \"text " + number + L"\" \"" + number + L"\"";
    };
    auto batch = [&](ULONG first) {
        BstrVariant reply(L"-NoMess,All 2,0\t" + record(first) + L"\t" + record(first + 1) + L"\t");
        OrvComPtr<IEnumEvents> e;
        OrvRetrievalParams p = {};
        EXPECT_EQ(S_OK, accessor->UnpackEnumEvents(reply.get(), &p, e.put()));
        // The reply goes at once, as a client's does.
        return e;
    };
    auto expectBatch = [&](IEnumEvents* e, ULONG first) {
        SCOPED_TRACE(first);
        ASSERT_NE(nullptr, e);
        for (const auto& records : {InPlaceRecords(e), DrainRecords(e)}) {
            ASSERT_EQ(2u, records.size());
            for (ULONG i = 0; i < 2; ++i) {
                EXPECT_EQ(first + i, records[i].sequenceNumber);
                ASSERT_EQ(2u, records[i].arguments.size());
                EXPECT_EQ(L"text " + std::to_wstring(first + i), records[i].arguments[0].text);
                EXPECT_EQ(static_cast<LONG>(first + i), records[i].arguments[1].integer);
            }
        }
        e->Reset();
    };
    OrvComPtr<IEnumEvents> a = batch(1);
    OrvComPtr<IEnumEvents> b = batch(3);
    expectBatch(a.get(), 1);
    a.reset();
    OrvComPtr<IEnumEvents> c = batch(5);
    expectBatch(b.get(), 3);
    expectBatch(c.get(), 5);
    b.reset();
    OrvComPtr<IEnumEvents> d = batch(7);
    accessor.reset();
    expectBatch(c.get(), 5);
    expectBatch(d.get(), 7);
}

// Every allocation of an unpacking is one the batch needs: whichever fails,
// the creation of the enumerator included, the call fails with
// E_OUTOFMEMORY and the message of its step, hands out nothing and leaves
// the caller's retrieval record as it was, so that a retry asks for the same
// batch. A record that lost a string or its arguments is never handed out
// as if it were whole. Both ways of reading a record are taken: the
// controller's own form, and the general parser for any other text. An
// accessor's first batch makes every block; a later one takes the record
// array and the store that the batch before gave back, and a failure gives
// them back again.
TEST_F(EventReply, EveryAllocationFailureFailsTheCallAndLeavesTheRetrievalRecord) {
    if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "allocation faults need the native build";
    const std::wstring kNoEnumerator = L"UnpackEnumEvents. Could not create enumerator";
    struct Case {
        const char* form;
        std::wstring text;
        // The message of each allocation failing, in the order they are made.
        std::vector<std::wstring> messages;
    };
    const Case cases[] = {
        // The record array, the one block of all arguments and strings,
        // the enumerator.
        {"the controller's form", L"-NoMess,All 2,1\t" + kRecord1 + L"\t" + kRecord2 + L"\t",
         {L"", L"", kNoEnumerator}},
        // The record array; the first record's arguments and its two
        // strings; the second's arguments and its empty string; the block
        // they are all moved into; the enumerator.
        {"the general parser",
         L"-NoMess,All 2,1\t-SQN 7 -paramType S L S -params \"a\" \"1\" \"b\"\t"
         L"-SQN 1032 -paramType S -params \"\"\t",
         {L"", L"", L"", L"", L"", L"", L"", kNoEnumerator}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        BstrVariant reply(c.text);
        // The k-th allocation failing, on an accessor with an error text
        // from before.
        auto failAt = [&](IOrvEventLog* on, unsigned long k, const std::wstring& message) {
            SCOPED_TRACE(::testing::Message() << "allocation " << k << " fails");
            BstrVariant noHeader(L"no header");
            IEnumEvents* none = nullptr;
            on->UnpackEnumEvents(noHeader.get(), &params, &none);
            params = Seeded();
            IEnumEvents* out = reinterpret_cast<IEnumEvents*>(1);
            fault::FailAllocationAfter(k);
            const HRESULT hr = on->UnpackEnumEvents(reply.get(), &params, &out);
            fault::FailAllocationAfter(0);
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, out);
            ExpectUntouched();
            EXPECT_TRUE(IsLocatedError(ErrorTextOf(on), message, {true}));
            if (out && out != reinterpret_cast<IEnumEvents*>(1)) out->Release();
        };
        // The batch unpacked whole, as the client's retry gets it; the
        // allocations it made.
        std::vector<RecordValue> whole;
        auto unpackWhole = [&](IOrvEventLog* on) {
            params = Seeded();
            fault::ResetAllocationCount();
            EXPECT_EQ(S_OK, on->UnpackEnumEvents(reply.get(), &params, enumerator.put()));
            const unsigned long allocations = fault::CountedAllocations();
            if (enumerator) {
                const auto records = DrainRecords(enumerator.get());
                if (whole.empty()) whole = records;
                EXPECT_TRUE(SameValues(whole, records));
            }
            EXPECT_EQ(1032u, params.mark);
            enumerator.reset();
            return allocations;
        };

        const long bstrs = fault::LiveBstrs();
        const long blocks = fault::LiveTaskMemoryBlocks();
        {
            OrvComPtr<IOrvEventLog> first = NewAccessor();
            ASSERT_EQ(c.messages.size(), unpackWhole(first.get()));
            ASSERT_FALSE(whole.empty());
        }
        // A fresh accessor for each failure, so that every block is made.
        for (unsigned long k = 1; k <= c.messages.size(); ++k) {
            OrvComPtr<IOrvEventLog> fresh = NewAccessor();
            failAt(fresh.get(), k, c.messages[k - 1]);
            fresh.reset();
            // Whatever the accessor kept went with it.
            EXPECT_EQ(bstrs, fault::LiveBstrs());
            EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
        }

        // One accessor, batch after batch: the array and the store come
        // back from the batch before, whichever allocation failed in it.
        std::vector<std::wstring> later(c.messages.begin() + 1, c.messages.end() - 2);
        later.push_back(c.messages.back());
        {
            OrvComPtr<IOrvEventLog> reading = NewAccessor();
            EXPECT_EQ(c.messages.size(), unpackWhole(reading.get()));
            for (int round = 0; round < 2; ++round) {
                for (unsigned long k = 1; k <= later.size(); ++k) failAt(reading.get(), k, later[k - 1]);
                EXPECT_EQ(later.size(), unpackWhole(reading.get()));
            }
        }
        EXPECT_EQ(bstrs, fault::LiveBstrs());
        EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
    }
}

}  // namespace
