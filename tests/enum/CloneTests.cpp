// Clone: a deep copy of every record, at the same position, independent of
// its source and outliving it; and what each clone keeps alive.
#include "CountingKeeper.h"
#include "EnumTestRecords.h"

#include "framework/CAtlModule.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enumtest;

namespace {

// Reads one record and frees its copy, keeping just the number. It gives 0 when nothing could be
// read, which no record in these tests can be mistaken for, as their numbers start at 100.
ULONG NextSequenceNumber(IEnumEvents* e) {
    OrvElogMsg record;
    ULONG fetched = 0;
    if (e->RemNext(1, &record, &fetched) != S_OK || fetched != 1) return 0;
    const ULONG seq = record.sequenceNumber;
    FreeRecordCopy(record);
    return seq;
}

// Reads source and clone in turn, so that a position shared between them would show up as a
// skipped number.
TEST(Clone, KeepsThePositionAndThenMovesOnItsOwn) {
    RecordBlock block(NumberedRecords(5));
    OrvComPtr<IEnumEvents> source = MakeEnumerator(block, 2);
    auto buffer = GarbageBuffer(2);
    ULONG fetched = 0;
    ASSERT_EQ(S_OK, source->RemNext(2, buffer.data(), &fetched));
    FreeRecordCopy(buffer[0]);
    FreeRecordCopy(buffer[1]);

    OrvComPtr<IEnumEvents> clone;
    ASSERT_EQ(S_OK, source->Clone(clone.put()));
    ASSERT_TRUE(clone);
    // Two of five records are consumed, so both enumerators stand at 102. The clone reads 102 and
    // 103, and the source must still deliver 102 after that.
    EXPECT_EQ(102u, NextSequenceNumber(clone.get()));
    EXPECT_EQ(103u, NextSequenceNumber(clone.get()));
    EXPECT_EQ(102u, NextSequenceNumber(source.get()));
    // This takes the source past 103, while the clone, which has read 103 itself, goes on to 104.
    EXPECT_EQ(S_OK, source->Skip(1));
    EXPECT_EQ(104u, NextSequenceNumber(clone.get()));
    EXPECT_EQ(S_OK, clone->Reset());
    // The source has one record left, 104, so a skip of five falls short and returns S_FALSE. The
    // clone was reset just before and must still start at 100.
    EXPECT_EQ(S_FALSE, source->Skip(5));
    EXPECT_EQ(100u, NextSequenceNumber(clone.get()));

    // Released first, the source takes nothing of the clone with it.
    source.reset();
    EXPECT_EQ((std::vector<ULONG>{101, 102, 103, 104}), DrainSequenceNumbers(clone.get()));
    clone->Reset();
    EXPECT_EQ(NumberedRecords(5), DrainAll(clone.get()));
}

// One source to clone: how many records it holds, how far it is moved before the clone is made,
// and the mode given to MakeEnumerator. In these tests mode 2 adopts the records and mode 3 copies
// them.
struct PositionCase {
    std::size_t records;
    ULONG skipped;
    ULONG sourceMode;
};

TEST(Clone, SamePositionFromEverySource) {
    const PositionCase cases[] = {
        {5, 0, 2}, {5, 3, 2}, {5, 5, 2}, {5, 9, 2}, {5, 0, 3}, {5, 4, 3}, {5, 5, 3},
        {5, 2, 0}, {1, 1, 3}, {0, 0, 2}, {0, 0, 3},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "records " << c.records << " skipped " << c.skipped
                                          << " mode " << c.sourceMode);
        RecordBlock block(NumberedRecords(c.records));
        OrvComPtr<IEnumEvents> source = MakeEnumerator(block, c.sourceMode);
        // The result is not checked, because a case may skip past the end on purpose, as {5, 9, 2}
        // does.
        source->Skip(c.skipped);
        OrvComPtr<IEnumEvents> clone;
        ASSERT_EQ(S_OK, source->Clone(clone.put()));
        const std::vector<RecordShape> all = NumberedRecords(c.records);
        // A skip past the end stops there: nine skipped of five gives 5, so both enumerators are
        // expected to drain to nothing until reset.
        const std::size_t at = std::min<std::size_t>(c.skipped, c.records);
        EXPECT_EQ(std::vector<RecordShape>(all.begin() + at, all.end()), DrainAll(clone.get()));
        clone->Reset();
        EXPECT_EQ(all, DrainAll(clone.get()));
        // The source is drained last, to show that draining and resetting the clone did not move
        // it.
        EXPECT_EQ(std::vector<RecordShape>(all.begin() + at, all.end()), DrainAll(source.get()));
    }
}

TEST(Clone, HoldsADeepCopyOfItsOwn) {
    RecordBlock block(NumberedRecords(3));
    OrvComPtr<IEnumEvents> source = MakeEnumerator(block, 2);
    OrvComPtr<IEnumEvents> clone;
    ASSERT_EQ(S_OK, source->Clone(clone.put()));
    const InPlace a = ElemsOf(source.get());
    const InPlace b = ElemsOf(clone.get());
    ASSERT_EQ(3u, a.count);
    ASSERT_EQ(3u, b.count);
    // Equal contents at different addresses prove the copy at each level: the record array here,
    // then each argument block, then the text.
    EXPECT_NE(a.first, b.first);
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(ShapeOf(a.first[i]), ShapeOf(b.first[i]));
        EXPECT_NE(a.first[i].arguments, b.first[i].arguments);
        // Argument 1 of these records is a string, so its pointer tells whether the text was
        // copied or just pointed to.
        EXPECT_NE(a.first[i].arguments[1].theArg.argStr, b.first[i].arguments[1].theArg.argStr);
    }
}

TEST(Clone, OfAnEmptyAndOfANeverInitialisedEnumerator) {
    RecordBlock block(NumberedRecords(0));
    OrvComPtr<IEnumEvents> empty = MakeEnumerator(block, 2);
    OrvComPtr<IEnumEvents> emptyClone;
    ASSERT_EQ(S_OK, empty->Clone(emptyClone.put()));
    auto buffer = GarbageBuffer(1);
    ULONG fetched = 0xdeadbeef;
    // An enumerator with an empty set of records reports S_FALSE and writes a count of 0, unlike
    // the one without records below.
    EXPECT_EQ(S_FALSE, emptyClone->RemNext(1, buffer.data(), &fetched));
    EXPECT_EQ(0u, fetched);

    // A clone is what its source is: without records, RemNext still fails.
    OrvComPtr<IEnumEvents> never = MakeUninitialised();
    OrvComPtr<IEnumEvents> neverClone;
    ASSERT_EQ(S_OK, never->Clone(neverClone.put()));
    fetched = 0xdeadbeef;
    // RemNext fails here before it writes the count, so the marker value set above must survive.
    EXPECT_EQ(E_FAIL, neverClone->RemNext(1, buffer.data(), &fetched));
    EXPECT_EQ(0xdeadbeefu, fetched);
    EXPECT_EQ(nullptr, ElemsOf(neverClone.get()).first);
}

TEST(Clone, RefusesANullOutPointer) {
    RecordBlock block(NumberedRecords(2));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    CAtlModule& module = TestModule();
    const LONG locks = module.GetLockCount();
    EXPECT_EQ(E_POINTER, e->Clone(nullptr));
    // An unchanged lock count shows that the refused call left no enumerator behind.
    EXPECT_EQ(locks, module.GetLockCount());
}

// Which objects a clone keeps alive: seen through the keeper's counts and
// the module's lock count (one per live enumerator).
TEST(Clone, AnAdoptingSourcePassesItsKeeperOn) {
    CAtlModule& module = TestModule();
    const LONG locks = module.GetLockCount();
    CountingKeeper keeper;
    {
        RecordBlock block(NumberedRecords(2));
        OrvComPtr<IEnumEvents> source = MakeEnumerator(block, 2, &keeper);
        // One reference is the test's own and one is the source's. The clone adds a third, taken
        // on the keeper directly.
        EXPECT_EQ(2, keeper.refs);
        OrvComPtr<IEnumEvents> clone;
        ASSERT_EQ(S_OK, source->Clone(clone.put()));
        EXPECT_EQ(3, keeper.refs);
        EXPECT_EQ(locks + 2, module.GetLockCount());
        // The clone does not keep its source: releasing it destroys it.
        source.reset();
        EXPECT_EQ(locks + 1, module.GetLockCount());
        EXPECT_EQ(2, keeper.refs);
        EXPECT_EQ(2u, DrainSequenceNumbers(clone.get()).size());
    }
    // Leaving the scope released the clone, the last enumerator alive, so the keeper is back to
    // the test's own reference.
    EXPECT_EQ(locks, module.GetLockCount());
    EXPECT_EQ(1, keeper.refs);
    EXPECT_EQ(keeper.addRefs, keeper.releases);
}

TEST(Clone, ACopyingSourceIsKeptAliveByItsClone) {
    CAtlModule& module = TestModule();
    const LONG locks = module.GetLockCount();
    CountingKeeper keeper;
    RecordBlock block(NumberedRecords(3));
    OrvComPtr<IEnumEvents> source = MakeEnumerator(block, 3, &keeper);
    OrvComPtr<IEnumEvents> clone;
    ASSERT_EQ(S_OK, source->Clone(clone.put()));
    // The clone holds the source, not the source's keeper.
    EXPECT_EQ(2, keeper.refs);
    // This drops just the test's reference. The clone still holds the source, so both enumerators
    // count as locks and the source keeps its reference on the keeper.
    source.reset();
    EXPECT_EQ(locks + 2, module.GetLockCount());
    EXPECT_EQ(2, keeper.refs);

    // A clone copied its records too, so its own clone keeps it alive.
    OrvComPtr<IEnumEvents> second;
    ASSERT_EQ(S_OK, clone->Clone(second.put()));
    clone.reset();
    // Three enumerators live on in a chain: second holds clone, clone holds source, and source
    // holds the keeper.
    EXPECT_EQ(locks + 3, module.GetLockCount());
    EXPECT_EQ(3u, DrainSequenceNumbers(second.get()).size());

    // Releasing the end of the chain undoes all of it: the clone goes, then the source, then the
    // source's reference on the keeper.
    second.reset();
    EXPECT_EQ(locks, module.GetLockCount());
    EXPECT_EQ(1, keeper.refs);
    EXPECT_EQ(keeper.addRefs, keeper.releases);
}

}  // namespace
