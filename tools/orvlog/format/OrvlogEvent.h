// One event as orvlog keeps it: a plain value copied out of the OrvElogMsg
// record that the enumerator handed out, so that formatting, filtering and
// the tests need no task memory and no BSTRs.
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

LogEvent CopyEvent(const OrvElogMsg& record);
// The same into an event that held another one: its argument list and
// strings are reused, so that a batch read into the events of the batch
// before allocates nothing once they are large enough.
void CopyEventInto(const OrvElogMsg& record, LogEvent* event);

}  // namespace orvlog
