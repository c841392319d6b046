// The events a simulated log starts with, and the events the live generator
// posts: deterministic, of all three types, with float, long and string
// arguments, so that a client sees real data at once and a test can predict
// every byte of it.
#pragma once

#include "simulator/OrvSimEvent.h"

#include <string_view>
#include <vector>

namespace orvsim {

constexpr ULONG kHistoryEvents = 300;
constexpr ULONG kHistorySpacingSeconds = 40;  // 300 events cover 3 h 20 min

// The index-th event of the series that seed selects, stamped timeStamp.
// Every event of every series passes CheckEvent.
Event MakeEvent(ULONG seed, ULONG index, ULONG timeStamp);

// The series of a log: each log name has its own, the same on every run.
ULONG SeedOf(std::wstring_view logName);

// Event index of a default history of `events` events made at now
// (seconds since 1970): event index of the log's series (seed), the newest
// stamped now, each earlier one kHistorySpacingSeconds before the next (and
// none before 1970).
Event HistoryEvent(ULONG seed, ULONG index, ULONG events, ULONG now);

// The default history of a log created at now: events 0 .. events - 1 of
// the log's series, stamped as HistoryEvent has it.
std::vector<Event> DefaultHistory(std::wstring_view logName, ULONG now,
                                  ULONG events = kHistoryEvents);

}  // namespace orvsim
