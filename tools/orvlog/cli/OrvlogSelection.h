// The client-side filters of list and follow, which pick the events to
// print from those read.
#pragma once

#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/format/OrvlogEventView.h"

namespace orvlog {

// The client-side filters together: type, time, domain and number.
bool Selects(const Options& options, const EventView& event);
// True when no filter is given: every event read is printed.
bool SelectsEverything(const Options& options);

}  // namespace orvlog
