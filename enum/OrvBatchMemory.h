// The two large blocks of an accessor's batches, its record array and its
// store, kept from one batch to the next. Under Wine a block of that size
// comes from fresh pages each time: the heap hands a batch's memory back to
// the system when the batch goes and faults new pages in for the next one,
// a tenth of what unpacking a batch costs. An accessor that reads batch
// after batch now reuses the last ones instead.
//
// A block is kept only while nobody uses it: an enumerator gives its blocks
// back when it lets go of its records, so a batch that is still held is
// never written over. One block of each kind is kept, the one given back
// last, and none above kMostKept bytes, so that an idle accessor holds at
// most two modest blocks; they are freed with the last reference, the
// accessor's or that of an enumerator that outlives it.
//
// Thread-safe: enumerators are released on any thread, while their accessor
// unpacks the next batch on another.
#pragma once

#include "platform/OrvPlatform.h"

#include <atomic>
#include <cstddef>

class OrvBatchMemory {
public:
    enum class Block { Records, Store };
    static constexpr std::size_t kMostKept = 256 * 1024;

    // A new one with one reference, or null when it cannot be allocated.
    static OrvBatchMemory* Create();

    void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // A block of at least bytes (never 0): the one kept where it is large
    // enough, else a new one from the block's allocator (the records' from
    // the object allocator, the store's task memory), which a test can make
    // fail. *capacity is what the block holds. memory may be null: the block
    // is then always a new one. Neither kind is cleared.
    static void* Take(OrvBatchMemory* memory, Block kind, std::size_t bytes, std::size_t* capacity);

    // Hands back a block of Take for the next batch, or frees it where it
    // cannot be kept (memory null, too large, or too small to remember its
    // size in). Null blocks are ignored.
    static void Give(OrvBatchMemory* memory, Block kind, void* block, std::size_t capacity);

private:
    OrvBatchMemory() = default;
    ~OrvBatchMemory();

    static void* Allocate(Block kind, std::size_t bytes);
    static void Free(Block kind, void* block);

    std::atomic<long> references_{1};
    // A kept block holds its own capacity in its first bytes.
    std::atomic<void*> kept_[2] = {};
};

// An accessor's batch memory, made with the accessor, so that a creation
// that cannot have it fails as any other allocation of the creation does,
// and every batch finds it.
class OrvBatchMemoryHome {
public:
    OrvBatchMemoryHome() = default;
    OrvBatchMemoryHome(const OrvBatchMemoryHome&) = delete;
    OrvBatchMemoryHome& operator=(const OrvBatchMemoryHome&) = delete;
    ~OrvBatchMemoryHome() {
        if (memory_) memory_->Release();
    }

    // E_OUTOFMEMORY when it cannot be made; a second call changes nothing.
    HRESULT Make() {
        if (!memory_) memory_ = OrvBatchMemory::Create();
        return memory_ ? S_OK : E_OUTOFMEMORY;
    }
    // Null before Make has succeeded. The reference stays here.
    OrvBatchMemory* Get() const { return memory_; }

private:
    OrvBatchMemory* memory_ = nullptr;
};
