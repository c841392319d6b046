// The component's own figure on orvlog's work: the log that the simulator
// makes from its settings (ORVSIM_HISTORY events of its history series, as
// orvlog's log) read through the path orvlog takes in the component's
// process, FIFO batches of 1,000 read where they stand through
// IOrvEnumInternal::GetElems, every field and argument looked at; no
// copies. Both servers must be creatable (registered in a prefix under
// Wine, in the process natively).
#pragma once

#include "OrvEventLog.h"

#include "OrvHolders.h"

namespace orvbench {

// An accessor bound to the simulator's log, which it has had made; non-zero
// after a failure, said on stdout with program in front.
int OpenLog(const char* program, ULONG events, OrvComPtr<IOrvEventLog>* log);
// One read of the whole log in place, its wall time in *seconds; *looked
// sums what was looked at. Fails when the events do not follow each other.
HRESULT ReadInPlace(IOrvEventLog* log, ULONG events, double* seconds,
                    unsigned long long* looked);

// Reads the log `rounds` times and prints each round and the line
// "IN_PLACE events=<n> min_ms=<..> median_ms=<..> max_ms=<..>" that the
// scripts take the figure from; non-zero after a failure, said on stdout
// with `program` in front.
int MeasureInPlace(const char* program, ULONG events, int rounds);

}  // namespace orvbench
