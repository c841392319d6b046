/*
 * Recycles blocks through one atomic slot per kind. Take empties the slot by exchange and Give
 * fills it the same way, freeing whatever it displaces, so two threads cannot get the same block
 * and no lock is needed. The capacity travels in the block's own first bytes, from Give to Take.
 */
#include "enum/OrvBatchMemory.h"

#include "framework/OrvObjectAllocation.h"

#include <cstring>
#include <new>

namespace {

std::size_t Index(OrvBatchMemory::Block kind) { return static_cast<std::size_t>(kind); }

}  // namespace

OrvBatchMemory* OrvBatchMemory::Create() {
    void* place = OrvAllocateObjectMemory(sizeof(OrvBatchMemory));
    return place ? new (place) OrvBatchMemory : nullptr;
}

void OrvBatchMemory::Release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Create used placement new, so destruction and freeing are separate steps; plain delete would
    // bypass OrvFreeObjectMemory.
    this->~OrvBatchMemory();
    OrvFreeObjectMemory(this);
}

OrvBatchMemory::~OrvBatchMemory() {
    Free(Block::Records, kept_[Index(Block::Records)].exchange(nullptr));
    Free(Block::Store, kept_[Index(Block::Store)].exchange(nullptr));
}

void* OrvBatchMemory::Allocate(Block kind, std::size_t bytes) {
    return kind == Block::Records ? OrvAllocateObjectMemory(bytes) : CoTaskMemAlloc(bytes);
}

void OrvBatchMemory::Free(Block kind, void* block) {
    if (!block) return;
    if (kind == Block::Records) {
        OrvFreeObjectMemory(block);
    } else {
        CoTaskMemFree(block);
    }
}

void* OrvBatchMemory::Take(OrvBatchMemory* memory, Block kind, std::size_t bytes,
                           std::size_t* capacity) {
    // A request for 0 reports capacity 1, which Give later frees as too small to hold a size.
    if (bytes == 0) bytes = 1;
    if (memory) {
        // Acquire pairs with the release in Give, so the capacity written there is visible here.
        if (void* kept = memory->kept_[Index(kind)].exchange(nullptr, std::memory_order_acquire)) {
            std::size_t keptCapacity;
            std::memcpy(&keptCapacity, kept, sizeof keptCapacity);
            if (keptCapacity >= bytes) {
                *capacity = keptCapacity;
                return kept;
            }
            // Too small for this batch, and a later one is likely as
            // large: it makes way for the new block.
            Free(kind, kept);
        }
    }
    void* block = Allocate(kind, bytes);
    *capacity = block ? bytes : 0;
    return block;
}

void OrvBatchMemory::Give(OrvBatchMemory* memory, Block kind, void* block, std::size_t capacity) {
    if (!block) return;
    if (!memory || capacity < sizeof(std::size_t) || capacity > kMostKept) {
        Free(kind, block);
        return;
    }
    // Overwrites the start of the block, so the caller must be done with its contents.
    std::memcpy(block, &capacity, sizeof capacity);
    Free(kind, memory->kept_[Index(kind)].exchange(block, std::memory_order_acq_rel));
}
