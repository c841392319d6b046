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

// The default history of a log created at now (seconds since 1970): events
// 0 .. kHistoryEvents - 1 of the log's series, the newest stamped now, each
// earlier one kHistorySpacingSeconds before the next.
std::vector<Event> DefaultHistory(std::wstring_view logName, ULONG now);

}  // namespace orvsim
