// The records of one event reply while it is being unpacked: one block with
// room for the announced count plus one, owned here until the enumerator
// takes it, and the store that their arguments and strings end up in. Both
// blocks come from the accessor's batch memory (where there is one) and go
// back to it. Whatever is still owned at the end is destroyed and given
// back, so every failure path of the unpacking frees exactly what it
// parsed.
//
// A record read where it stands in the reply keeps its arguments there until
// the whole reply is known to be sound and the store's size with it: its
// arguments pointer then names the place in the reply (see Pending), not a
// block, and nothing is freed for it. A record of any other form owns its
// blocks, as ParseElogMsg makes them, until the store adopts it.
#pragma once

#include "enum/OrvBatchMemory.h"
#include "enum/OrvElogRecords.h"
#include "enum/OrvRecordStore.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class OrvRecordBatch {
public:
    // text..end: the reply whose places pending records name; memory (may
    // be null) lends the blocks.
    OrvRecordBatch(const OLECHAR* text, const OLECHAR* end, OrvBatchMemory* memory)
        : text_(text), end_(end), memory_(memory) {}
    OrvRecordBatch(const OrvRecordBatch&) = delete;
    OrvRecordBatch& operator=(const OrvRecordBatch&) = delete;
    ~OrvRecordBatch() { Reset(); }

    // Whether a block of count records has a size at all on this platform.
    static bool Representable(unsigned long long count) {
        return count <= static_cast<unsigned long long>(static_cast<std::size_t>(-1)) /
                            sizeof(OrvElogMsg);
    }

    // Room for count records; false when that size cannot be represented or
    // allocated. The room is not cleared: a record is written whole before
    // it counts as parsed, and nothing reads a slot before.
    bool Allocate(unsigned long long count) {
        Reset();
        if (!Representable(count)) return false;
        records_ = static_cast<OrvElogMsg*>(
            OrvBatchMemory::Take(memory_, OrvBatchMemory::Block::Records,
                                 static_cast<std::size_t>(count) * sizeof(OrvElogMsg),
                                 &recordsCapacity_));
        return records_ != nullptr;
    }

    OrvElogMsg* Slot(std::size_t i) { return records_ + i; }
    OrvElogMsg* First() { return records_; }
    void CountParsed() { ++parsed_; }
    std::size_t Parsed() const { return parsed_; }

    // A record whose arguments are still in the reply, from place on.
    static void MarkPending(OrvElogMsg* record, ULONG count, const OLECHAR* place) {
        record->noArgs = count;
        // Never read through: only compared with the reply and turned back.
        record->arguments = reinterpret_cast<OrvElogArgument*>(const_cast<OLECHAR*>(place));
    }
    const OLECHAR* Pending(const OrvElogMsg& record) const {
        // Addresses compared as numbers: a block of its own lies anywhere.
        const auto place = reinterpret_cast<std::uintptr_t>(record.arguments);
        return place >= reinterpret_cast<std::uintptr_t>(text_) &&
                       place < reinterpret_cast<std::uintptr_t>(end_)
                   ? reinterpret_cast<const OLECHAR*>(record.arguments)
                   : nullptr;
    }

    OrvRecordStore& Store() { return store_; }
    OrvBatchMemory* Memory() const { return memory_; }
    // What the records' block holds, for the enumerator that gives it back.
    std::size_t RecordsCapacity() const { return recordsCapacity_; }

    // Hands the block over; nothing is freed here afterwards.
    OrvElogMsg* Release() {
        parsed_ = 0;
        recordsCapacity_ = 0;
        return std::exchange(records_, nullptr);
    }
    // Hands the store over, once the records are in it.
    OrvRecordStore TakeStore() { return static_cast<OrvRecordStore&&>(store_); }

    void Reset() {
        if (records_) {
            // Records in the store, or still pending, own nothing of their
            // own.
            for (std::size_t i = 0; i < parsed_ && !store_.Holding(); ++i) {
                if (!Pending(records_[i])) OrvDestroyRecord(records_[i]);
            }
            OrvBatchMemory::Give(memory_, OrvBatchMemory::Block::Records, records_,
                                 recordsCapacity_);
            records_ = nullptr;
            recordsCapacity_ = 0;
            parsed_ = 0;
        }
        store_.Free();
    }

private:
    const OLECHAR* text_;
    const OLECHAR* end_;
    OrvBatchMemory* memory_;
    OrvElogMsg* records_ = nullptr;
    std::size_t recordsCapacity_ = 0;
    std::size_t parsed_ = 0;
    OrvRecordStore store_;
};
