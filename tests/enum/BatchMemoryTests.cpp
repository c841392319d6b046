// The blocks an accessor keeps from one batch for the next: a block given
// back serves the next batch it is large enough for, one too large to keep
// or without a home is freed, and whatever is kept goes with the last
// reference.
#include "enum/OrvBatchMemory.h"

#include "platform/OrvAllocationFaults.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using Block = OrvBatchMemory::Block;
namespace fault = orv::platform;

struct Held {
    OrvBatchMemory* memory = OrvBatchMemory::Create();
    ~Held() {
        if (memory) memory->Release();
    }
};

struct KindCase {
    const char* name;
    Block kind;
};
const KindCase kKinds[] = {{"records", Block::Records}, {"store", Block::Store}};

TEST(BatchMemory, ABlockGivenBackServesTheNextBatchThatFitsInIt) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        Held held;
        ASSERT_NE(nullptr, held.memory);
        std::size_t capacity = 0;
        void* first = OrvBatchMemory::Take(held.memory, c.kind, 4000, &capacity);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(4000u, capacity);
        OrvBatchMemory::Give(held.memory, c.kind, first, capacity);

        // Smaller: the same block, with all of its room.
        void* again = OrvBatchMemory::Take(held.memory, c.kind, 3000, &capacity);
        EXPECT_EQ(first, again);
        EXPECT_EQ(4000u, capacity);
        // Taken, it is no longer kept: the next one is new.
        std::size_t otherCapacity = 0;
        void* other = OrvBatchMemory::Take(held.memory, c.kind, 100, &otherCapacity);
        ASSERT_NE(nullptr, other);
        EXPECT_NE(again, other);
        EXPECT_EQ(100u, otherCapacity);
        OrvBatchMemory::Give(held.memory, c.kind, other, otherCapacity);
        OrvBatchMemory::Give(held.memory, c.kind, again, capacity);

        // Larger than the one kept: a new block of the size asked for.
        void* larger = OrvBatchMemory::Take(held.memory, c.kind, 5000, &capacity);
        ASSERT_NE(nullptr, larger);
        EXPECT_EQ(5000u, capacity);
        OrvBatchMemory::Give(held.memory, c.kind, larger, capacity);
    }
}

TEST(BatchMemory, BlocksTooLargeToKeepOrWithoutAHomeAreFreed) {
    if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "task memory is counted only natively";
    const long before = fault::LiveTaskMemoryBlocks();
    {
        Held held;
        ASSERT_NE(nullptr, held.memory);
        std::size_t capacity = 0;
        const std::size_t tooLarge = OrvBatchMemory::kMostKept + 1;
        void* block = OrvBatchMemory::Take(held.memory, Block::Store, tooLarge, &capacity);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(before + 1, fault::LiveTaskMemoryBlocks());
        OrvBatchMemory::Give(held.memory, Block::Store, block, capacity);
        EXPECT_EQ(before, fault::LiveTaskMemoryBlocks());

        block = OrvBatchMemory::Take(held.memory, Block::Store, OrvBatchMemory::kMostKept, &capacity);
        OrvBatchMemory::Give(held.memory, Block::Store, block, capacity);
        EXPECT_EQ(before + 1, fault::LiveTaskMemoryBlocks()) << "the largest kept block";
    }
    EXPECT_EQ(before, fault::LiveTaskMemoryBlocks()) << "kept blocks go with the last reference";

    std::size_t capacity = 0;
    void* homeless = OrvBatchMemory::Take(nullptr, Block::Store, 64, &capacity);
    ASSERT_NE(nullptr, homeless);
    OrvBatchMemory::Give(nullptr, Block::Store, homeless, capacity);
    EXPECT_EQ(before, fault::LiveTaskMemoryBlocks());
}

TEST(BatchMemory, KeptBlocksStayUntilTheLastReferenceGoes) {
    if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "task memory is counted only natively";
    const long before = fault::LiveTaskMemoryBlocks();
    OrvBatchMemory* memory = OrvBatchMemory::Create();
    ASSERT_NE(nullptr, memory);
    // An enumerator's reference outlives the accessor's.
    memory->AddRef();
    memory->Release();
    std::size_t capacity = 0;
    void* block = OrvBatchMemory::Take(memory, Block::Store, 512, &capacity);
    OrvBatchMemory::Give(memory, Block::Store, block, capacity);
    EXPECT_EQ(before + 1, fault::LiveTaskMemoryBlocks());
    memory->Release();
    EXPECT_EQ(before, fault::LiveTaskMemoryBlocks());
}

TEST(BatchMemory, ANewBlockThatCannotBeMadeIsNone) {
    if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "allocations fail only natively";
    Held held;
    ASSERT_NE(nullptr, held.memory);
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        std::size_t capacity = 99;
        fault::FailAllocationAfter(1);
        void* block = OrvBatchMemory::Take(held.memory, c.kind, 64, &capacity);
        fault::FailAllocationAfter(0);
        EXPECT_EQ(nullptr, block);
        EXPECT_EQ(0u, capacity);
    }
}

}  // namespace
