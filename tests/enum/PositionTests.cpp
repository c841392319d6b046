// Moving the position (Skip, Reset), the requests that must not move or
// change anything (Sort, Filter, UnFilter), and the array in place.
#include "EnumTestRecords.h"

#include <gtest/gtest.h>

#include <climits>

using namespace enumtest;

namespace {

constexpr ULONG kLargestCount = 0xFFFFFFFFu;

struct SkipCase {
    std::size_t records;
    std::vector<ULONG> skips;     // in order; the last one's result is checked
    HRESULT hr;
    std::vector<ULONG> rest;      // what RemNext reads afterwards
};

TEST(Skip, MovesForwardAndStopsAtTheEnd) {
    const SkipCase cases[] = {
        {5, {0}, S_OK, {100, 101, 102, 103, 104}},
        {5, {2}, S_OK, {102, 103, 104}},
        {5, {5}, S_OK, {}},
        {5, {6}, S_FALSE, {}},
        {5, {2, 3}, S_OK, {}},
        {5, {2, 4}, S_FALSE, {}},
        {5, {1, 1, 1}, S_OK, {103, 104}},
        {5, {kLargestCount}, S_FALSE, {}},
        {5, {3, kLargestCount}, S_FALSE, {}},
        {5, {5, 0}, S_OK, {}},
        {0, {0}, S_OK, {}},
        {0, {1}, S_FALSE, {}},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "records " << c.records << " skips "
                                          << ::testing::PrintToString(c.skips));
        RecordBlock block(NumberedRecords(c.records));
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        HRESULT hr = E_UNEXPECTED;
        for (ULONG n : c.skips) hr = e->Skip(n);
        EXPECT_EQ(c.hr, hr);
        EXPECT_EQ(c.rest, DrainSequenceNumbers(e.get()));
    }
}

TEST(Skip, OnANeverInitialisedEnumerator) {
    OrvComPtr<IEnumEvents> e = MakeUninitialised();
    EXPECT_EQ(S_OK, e->Skip(0));
    EXPECT_EQ(S_FALSE, e->Skip(1));
    EXPECT_EQ(S_FALSE, e->Skip(kLargestCount));
    EXPECT_EQ(S_OK, e->Reset());
    ULONG fetched = 0xdeadbeef;
    OrvElogMsg record;
    EXPECT_EQ(E_FAIL, e->RemNext(1, &record, &fetched));
    EXPECT_EQ(0xdeadbeefu, fetched);
}

TEST(Reset, StartsAgainAtTheFirstRecord) {
    RecordBlock block(NumberedRecords(4));
    const auto expected = NumberedRecords(4);
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    EXPECT_EQ(S_OK, e->Reset());  // already at the start
    EXPECT_EQ(expected, DrainAll(e.get()));
    EXPECT_EQ(S_OK, e->Reset());
    EXPECT_EQ(expected, DrainAll(e.get()));
    EXPECT_EQ(S_FALSE, e->Skip(99));
    EXPECT_EQ(S_OK, e->Reset());
    EXPECT_EQ(S_OK, e->Skip(3));
    EXPECT_EQ((std::vector<ULONG>{103}), DrainSequenceNumbers(e.get()));
}

TEST(SortAndFilter, ChangeNeitherOrderNorSetNorPosition) {
    const int modes[] = {INT_MIN, -1, 0, 1, 2, 3, 42, INT_MAX};
    for (int mode : modes) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        // Records out of sequence order, and of every type, so that a sort by
        // either or a filter by type would show.
        std::vector<RecordShape> shapes = NumberedRecords(4);
        std::swap(shapes[0], shapes[3]);
        shapes[1].type = ElogError;
        shapes[2].type = ElogNoType;
        RecordBlock block(shapes);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        const InPlace before = ElemsOf(e.get());

        ASSERT_EQ(S_OK, e->Skip(1));
        EXPECT_EQ(S_OK, e->Sort(mode));
        EXPECT_EQ(S_OK, e->Filter(mode));
        EXPECT_EQ((std::vector<RecordShape>{shapes[1], shapes[2], shapes[3]}), DrainAll(e.get()));
        EXPECT_EQ(S_OK, e->Reset());
        EXPECT_EQ(shapes, DrainAll(e.get()));

        // The array in place is the same one, in the same order.
        const InPlace after = ElemsOf(e.get());
        EXPECT_EQ(before.first, after.first);
        ASSERT_EQ(4u, after.count);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes[i], ShapeOf(after.first[i]));
        }

        // A filtered enumerator's clone sees every record too.
        e->Reset();
        OrvComPtr<IEnumEvents> clone;
        ASSERT_EQ(S_OK, e->Clone(clone.put()));
        EXPECT_EQ(shapes, DrainAll(clone.get()));

        EXPECT_EQ(S_OK, e->UnFilter());
        EXPECT_EQ(S_OK, e->UnFilter());
        EXPECT_EQ(S_OK, e->Reset());
        EXPECT_EQ(shapes, DrainAll(e.get()));
    }
}

TEST(SortAndFilter, UnFilterWithoutFilter) {
    RecordBlock block(NumberedRecords(2));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    EXPECT_EQ(S_OK, e->UnFilter());
    EXPECT_EQ((std::vector<ULONG>{100, 101}), DrainSequenceNumbers(e.get()));
    OrvComPtr<IEnumEvents> never = MakeUninitialised();
    EXPECT_EQ(S_OK, never->UnFilter());
    EXPECT_EQ(S_OK, never->Sort(1));
    EXPECT_EQ(S_OK, never->Filter(1));
}

TEST(GetElems, GivesTheWholeArrayWhateverThePosition) {
    RecordBlock block(NumberedRecords(5));
    OrvElogMsg* const handedOver = block.First();
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);

    auto buffer = GarbageBuffer(2);
    ULONG fetched = 0;
    ASSERT_EQ(S_OK, e->RemNext(2, buffer.data(), &fetched));
    FreeRecordCopy(buffer[0]);
    FreeRecordCopy(buffer[1]);

    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    ULONG count = 0xdeadbeef;
    OrvElogMsg* first = nullptr;
    EXPECT_EQ(S_OK, internal->GetElems(&count, &first));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(handedOver, first);  // adopted in place, not copied
    EXPECT_EQ(S_OK, internal->GetElems(nullptr, nullptr));
    count = 0;
    EXPECT_EQ(S_OK, internal->GetElems(&count, nullptr));
    EXPECT_EQ(5u, count);
    first = nullptr;
    EXPECT_EQ(S_OK, internal->GetElems(nullptr, &first));
    EXPECT_EQ(handedOver, first);

    // GetElems did not move the position.
    EXPECT_EQ((std::vector<ULONG>{102, 103, 104}), DrainSequenceNumbers(e.get()));
}

TEST(GetElems, NeverInitialisedAndEmpty) {
    OrvComPtr<IEnumEvents> never = MakeUninitialised();
    const InPlace none = ElemsOf(never.get());
    EXPECT_EQ(S_OK, none.hr);
    EXPECT_EQ(0u, none.count);
    EXPECT_EQ(nullptr, none.first);

    RecordBlock block(NumberedRecords(0));
    OrvElogMsg* const handedOver = block.First();
    OrvComPtr<IEnumEvents> empty = MakeEnumerator(block, 2);
    const InPlace zero = ElemsOf(empty.get());
    EXPECT_EQ(S_OK, zero.hr);
    EXPECT_EQ(0u, zero.count);
    EXPECT_EQ(handedOver, zero.first);
    EXPECT_NE(nullptr, zero.first);
}

}  // namespace
