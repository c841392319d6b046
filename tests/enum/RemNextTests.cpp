// Reading records with RemNext: how many come, which result says so, and
// which pointer rules hold.
#include "EnumTestRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace enumtest;

namespace {

// One call and its outcome. In the row {3, 1, 5, true, S_FALSE, 2, {101, 102}} the Skip passes
// record 100, five are asked for, and the two that are left arrive with S_FALSE.
struct BatchCase {
    std::size_t records;   // in the enumerator
    ULONG skipped;         // Skip before the call
    ULONG cElems;
    // When false, pcFetched is null and the local variable keeps its 0xdeadbeef, which is why
    // those rows expect that number.
    bool withFetched;
    // S_OK means that as many records came as were asked for, so asking for 0 gives S_OK even at
    // the end; fewer give S_FALSE.
    HRESULT hr;
    ULONG fetched;         // what *pcFetched receives
    // Sequence numbers in order of delivery; NumberedRecords counts from 100.
    std::vector<ULONG> delivered;
};

TEST(RemNext, DeliversUpToWhatIsLeft) {
    const BatchCase cases[] = {
        {3, 0, 5, true, S_FALSE, 3, {100, 101, 102}},
        {3, 0, 3, true, S_OK, 3, {100, 101, 102}},
        {3, 0, 2, true, S_OK, 2, {100, 101}},
        {3, 1, 1, false, S_OK, 0xdeadbeef, {101}},
        {3, 1, 5, true, S_FALSE, 2, {101, 102}},
        {3, 3, 1, false, S_FALSE, 0xdeadbeef, {}},
        {3, 3, 4, true, S_FALSE, 0, {}},
        {3, 0, 0, true, S_OK, 0, {}},
        {3, 3, 0, true, S_OK, 0, {}},
        {0, 0, 1, true, S_FALSE, 0, {}},
        {0, 0, 1, false, S_FALSE, 0xdeadbeef, {}},
        {0, 0, 0, true, S_OK, 0, {}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "records " << c.records << " skipped " << c.skipped
                                          << " cElems " << c.cElems << " fetched "
                                          << c.withFetched);
        RecordBlock block(NumberedRecords(c.records));
        const auto expected = NumberedRecords(c.records);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        ASSERT_TRUE(e);
        e->Skip(c.skipped);

        // One slot more than requested, so that there is a slot behind the last record to inspect,
        // and a buffer to pass even when cElems is 0.
        auto buffer = GarbageBuffer(c.cElems + 1);
        ULONG fetched = 0xdeadbeef;
        // The records below are freed: only what was delivered may be.
        ASSERT_EQ(c.hr, e->RemNext(c.cElems, buffer.data(), c.withFetched ? &fetched : nullptr));
        ASSERT_EQ(c.fetched, fetched);
        std::vector<ULONG> delivered;
        for (std::size_t i = 0; i < c.delivered.size(); ++i) {
            delivered.push_back(buffer[i].sequenceNumber);
            // A sequence number less 100 is the index of the record: 101 is compared with
            // expected[1].
            EXPECT_EQ(expected[c.delivered[i] - 100], ShapeOf(buffer[i]));
            FreeRecordCopy(buffer[i]);
        }
        EXPECT_EQ(c.delivered, delivered);
        // Past the delivered records the caller's buffer is left alone.
        const auto garbage = GarbageBuffer(1);
        EXPECT_EQ(0, std::memcmp(&garbage[0], &buffer[c.delivered.size()], sizeof(OrvElogMsg)));
    }
}

TEST(RemNext, SuccessiveBatchesWalkOnAndStopAtTheEnd) {
    RecordBlock block(NumberedRecords(3));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    auto buffer = GarbageBuffer(5);
    ULONG fetched = 0;
    ASSERT_EQ(S_FALSE, e->RemNext(5, buffer.data(), &fetched));
    ASSERT_EQ(3u, fetched);
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(100 + i, buffer[i].sequenceNumber);
        FreeRecordCopy(buffer[i]);
    }
    auto after = GarbageBuffer(1);
    // A null pcFetched is allowed for a single record, and then S_FALSE is the only sign that the
    // slot was not filled. The slot still holds garbage and must not be freed.
    EXPECT_EQ(S_FALSE, e->RemNext(1, after.data(), nullptr));
    EXPECT_EQ(0, std::memcmp(GarbageBuffer(1).data(), after.data(), sizeof(OrvElogMsg)));
}

struct PointerCase {
    ULONG cElems;
    bool withBuffer;
    bool withFetched;
};

TEST(RemNext, RefusesMissingPointersAndMovesNothing) {
    // The first three rows omit pcFetched with a count other than 1; the others omit the buffer,
    // which is refused even when the count is 0.
    const PointerCase cases[] = {
        {0, true, false}, {2, true, false}, {5, true, false},
        {1, false, true}, {1, false, false}, {0, false, true}, {3, false, true},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cElems " << c.cElems << " buffer " << c.withBuffer
                                          << " fetched " << c.withFetched);
        RecordBlock block(NumberedRecords(3));
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        auto buffer = GarbageBuffer(6);
        ULONG fetched = 0xdeadbeef;
        EXPECT_EQ(E_POINTER, e->RemNext(c.cElems, c.withBuffer ? buffer.data() : nullptr,
                                        c.withFetched ? &fetched : nullptr));
        EXPECT_EQ(0xdeadbeefu, fetched);
        EXPECT_EQ(0, std::memcmp(GarbageBuffer(6).data(), buffer.data(), 6 * sizeof(OrvElogMsg)));
        // Draining afterwards must still give all three records, which shows that a refused call
        // did not advance the position.
        EXPECT_EQ((std::vector<ULONG>{100, 101, 102}), DrainSequenceNumbers(e.get()));
    }
}

TEST(RemNext, NeverInitialisedFailsAndLeavesFetchedAlone) {
    OrvComPtr<IEnumEvents> e = MakeUninitialised();
    // Zero is among the counts because an initialised enumerator answers it with S_OK; without
    // Init it has to fail as well.
    const ULONG counts[] = {0, 1, 3};
    for (ULONG cElems : counts) {
        auto buffer = GarbageBuffer(3);
        ULONG fetched = 0xdeadbeef;
        EXPECT_EQ(E_FAIL, e->RemNext(cElems, buffer.data(), &fetched)) << cElems;
        EXPECT_EQ(0xdeadbeefu, fetched) << cElems;
    }
    auto one = GarbageBuffer(1);
    // One record without pcFetched satisfies the pointer rules, so this E_FAIL can only come from
    // the missing Init.
    EXPECT_EQ(E_FAIL, e->RemNext(1, one.data(), nullptr));
    // Pointer checks come first, as for an initialised one.
    EXPECT_EQ(E_POINTER, e->RemNext(2, one.data(), nullptr));
}

TEST(RemNext, OverwritesTheCallersRecordsWithoutFreeingThem) {
    // The garbage in the buffer would crash a RemNext that freed it first;
    // here a real copy that the caller still owns sits in the slot.
    RecordBlock block(NumberedRecords(2));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    OrvElogMsg first, second;
    ASSERT_EQ(S_OK, e->RemNext(1, &first, nullptr));
    // A shallow copy: both structures now point to the same argument block. If RemNext freed the
    // slot before writing to it, first would be left with a dangling pointer.
    second = first;  // the caller keeps its copy reachable through `first`
    ASSERT_EQ(S_OK, e->RemNext(1, &second, nullptr));
    EXPECT_EQ(100u, first.sequenceNumber);
    EXPECT_EQ(101u, second.sequenceNumber);
    // The slot received a block of its own, so the two frees at the end do not release the same
    // memory twice.
    EXPECT_NE(first.arguments, second.arguments);
    // Reads through the old block, which has to be alive still after its other reference was
    // overwritten.
    EXPECT_EQ(L"event 100", std::wstring(first.arguments[1].theArg.argStr));
    FreeRecordCopy(first);
    FreeRecordCopy(second);
}

}  // namespace
