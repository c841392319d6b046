// One event as orvlog keeps it: a plain value that owns its strings, for a
// batch that no enumerator lends in place (copies from another process, the
// scripted logs of the tests), with no task memory and no BSTRs.
#pragma once

#include "OrvEventLog.h"

#include <string>
#include <vector>

namespace orvlog {

struct EventArgument {
    OrvElogParamType kind = ElogNoParamType;
    float floatValue = 0.0f;
    LONG longValue = 0;
    std::wstring text;
};

struct LogEvent {
    OrvElogType type = ElogNoType;
    ULONG domain = 0;
    ULONG number = 0;
    FILETIME time = {0, 0};
    ULONG sequenceNumber = 0;
    std::vector<EventArgument> arguments;
};


}  // namespace orvlog
