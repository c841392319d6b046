// What the benchmarks of one reply size work on, made once per size and
// kept for the whole run: the reply, an accessor, an enumerator that holds
// the reply's records, and the layout that the floors need.
#pragma once

#include "bench/BenchFloors.h"
#include "eventlog/COrvEventLog.h"
#include "OrvHolders.h"

#include <cstddef>

namespace orvbench {

struct BenchInput {
    std::size_t records = 0;
    OrvVariant reply;  // VT_BSTR
    std::size_t replyChars = 0;
    OrvComPtr<IOrvEventLog> accessor;
    OrvComPtr<IEnumEvents> enumerator;  // the reply unpacked once
    OrvComPtr<IOrvEnumInternal> internal;
    const OrvElogMsg* held = nullptr;  // the enumerator's records, in place
    ULONG lastSequenceNumber = 0;       // the mark an unpacking of the reply sets
    unsigned long long readSum = 0;     // ReadFloor of the held records
    ReplyLayout layout;
};

// The input of a reply of n records; aborts with a message when the
// component cannot unpack it.
BenchInput& InputFor(std::size_t n);

// Releases every input; called before the thread leaves its apartment.
void ReleaseInputs();

}  // namespace orvbench
