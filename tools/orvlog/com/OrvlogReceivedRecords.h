// The records that IEnumEvents::RemNext delivers. Each is a deep copy that
// belongs to the caller: its string arguments are BSTRs and its argument
// array is task memory, and both are freed here, before the buffer is
// filled again and when it goes.
#pragma once

#include "OrvEventLog.h"

#include <vector>

namespace orvlog {

class ReceivedRecords {
public:
    explicit ReceivedRecords(ULONG capacity) : records_(capacity) {}
    ReceivedRecords(const ReceivedRecords&) = delete;
    ReceivedRecords& operator=(const ReceivedRecords&) = delete;
    ~ReceivedRecords() { Free(); }

    ULONG Capacity() const { return static_cast<ULONG>(records_.size()); }
    OrvElogMsg* Buffer() { return records_.data(); }
    // For RemNext's pcFetched: frees the records of the previous call first.
    ULONG* PutFetched() {
        Free();
        return &fetched_;
    }
    ULONG Fetched() const { return fetched_; }
    const OrvElogMsg& operator[](ULONG i) const { return records_[i]; }

    void Free();

private:
    std::vector<OrvElogMsg> records_;
    ULONG fetched_ = 0;
};

}  // namespace orvlog
