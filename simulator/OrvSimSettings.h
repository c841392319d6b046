// Settings for a new simulator, read from the environment when it starts,
// so that a program the simulator runs in (orvlog, a test's child process,
// the demonstration) can be given larger logs or faults from outside:
//
//   ORVSIM_HISTORY   the number of events of a new log's default history,
//                    0 to 4294967295 (default 300)
//   ORVSIM_CAPACITY  a new log's buffer size, 1 to 1000000 (default 1000)
//   ORVSIM_GENERATE  events a second the live generator posts into each new
//                    log, 0 to 10000 (default 0: none)
//   ORVSIM_FAULTS    a fault plan (OrvSimFaultPlan.h)
//
// An unset or empty variable keeps the default. A bad value does not stop
// the simulator from starting, nor a client from getting a helper: the
// helper refuses every request instead, with the text that says which
// value is wrong, so that the client shows it as the helper's error text.
#pragma once

#include "simulator/OrvSimFaults.h"

#include <functional>
#include <string>
#include <vector>

namespace orvsim {

struct NewLogSettings {
    ULONG historyEvents;
    ULONG capacity;
    ULONG generatedPerSecond;  // 0: a new log gets no generator
};

struct Settings {
    NewLogSettings newLogs;
    std::vector<Fault> faults;
};

// The defaults, as without any variable.
Settings DefaultSettings();

// Gives the value of a variable; false when it is not set.
using EnvironmentLookup = std::function<bool(const wchar_t* name, std::wstring* value)>;
// The process's own environment.
bool ProcessEnvironment(const wchar_t* name, std::wstring* value);

// S_OK with *settings; E_INVALIDARG with *why for the first bad value
// (*settings then holds the defaults).
HRESULT ReadSettings(const EnvironmentLookup& lookup, Settings* settings, std::wstring* why);

}  // namespace orvsim
