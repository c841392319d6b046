// Event replies as the simulator writes them, for the benchmarks and the
// sameness tests: the simulator's own events (mixed types, float, long and
// string arguments) with 0 to 5 arguments each, formatted by the
// simulator's record formatting into one "Log" reply.
#pragma once

#include "simulator/OrvSimEvent.h"

#include <string>
#include <vector>

namespace orvbench {

// The index-th event of the benchmark series: the simulator's generated
// event of that index, its arguments topped up or cut to a count of 0 to 5
// that cycles evenly through the series. Every event passes the simulator's
// CheckEvent.
orvsim::Event BenchEvent(ULONG index);

// The record texts of count events, sequence numbers from firstSequence on.
std::vector<std::wstring> BenchRecordTexts(std::size_t count, ULONG firstSequence = 1);

// A whole reply of count records, header and tabs included, flagged last.
std::wstring BenchReply(std::size_t count, ULONG firstSequence = 1);

}  // namespace orvbench
