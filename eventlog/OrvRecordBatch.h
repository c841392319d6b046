// The records of one event reply while it is being unpacked: one block with
// room for the announced count plus one, owned here until the enumerator
// takes it. Whatever is still owned at the end is destroyed and freed, so
// every failure path of the unpacking frees exactly what it parsed.
#pragma once

#include "enum/OrvElogRecords.h"

#include <cstddef>
#include <utility>

class OrvRecordBatch {
public:
    OrvRecordBatch() = default;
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

    // Hands the block over; nothing is freed here afterwards.
    OrvElogMsg* Release() {
        parsed_ = 0;
        return std::exchange(records_, nullptr);
    }

    void Reset() {
        if (!records_) return;
        for (std::size_t i = 0; i < parsed_; ++i) OrvDestroyRecord(records_[i]);
        OrvFreeRecords(records_);
        records_ = nullptr;
        parsed_ = 0;
    }

private:
    OrvElogMsg* records_ = nullptr;
    std::size_t parsed_ = 0;
};
