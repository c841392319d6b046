// The records of one event reply while it is being unpacked: one block with
// room for the announced count plus one, owned here until the enumerator
// takes it, and the store that their arguments and strings end up in.
// Whatever is still owned at the end is destroyed and freed, so every
// failure path of the unpacking frees exactly what it parsed.
//
// A record read where it stands in the reply keeps its arguments there until
// the whole reply is known to be sound and the store's size with it: its
// arguments pointer then names the place in the reply (see Pending), not a
// block, and nothing is freed for it. A record of any other form owns its
// blocks, as ParseElogMsg makes them, until the store adopts it.
#pragma once

#include "enum/OrvElogRecords.h"
#include "enum/OrvRecordStore.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class OrvRecordBatch {
public:
    // text..end: the reply whose places pending records name.
    OrvRecordBatch(const OLECHAR* text, const OLECHAR* end) : text_(text), end_(end) {}
    OrvRecordBatch(const OrvRecordBatch&) = delete;
    OrvRecordBatch& operator=(const OrvRecordBatch&) = delete;
    ~OrvRecordBatch() { Reset(); }

    // Whether a block of count records has a size at all on this platform.
    static bool Representable(unsigned long long count) {
        return count <= static_cast<unsigned long long>(static_cast<std::size_t>(-1)) /
                            sizeof(OrvElogMsg);
    }

    // Room for count records; false when that size cannot be represented or
    // allocated.
    bool Allocate(unsigned long long count) {
        Reset();
        if (!Representable(count)) return false;
        records_ = OrvAllocateRecords(static_cast<std::size_t>(count));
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

    // Hands the block over; nothing is freed here afterwards.
    OrvElogMsg* Release() {
        parsed_ = 0;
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
            OrvFreeRecords(records_);
            records_ = nullptr;
            parsed_ = 0;
        }
        store_.Free();
    }

private:
    const OLECHAR* text_;
    const OLECHAR* end_;
    OrvElogMsg* records_ = nullptr;
    std::size_t parsed_ = 0;
    OrvRecordStore store_;
};
