// The part that list and follow share: each event read is checked against
// the one before it for lost events, filtered by type, formatted and
// written, until the event limit (--max, --count) is reached.
#pragma once

#include "tools/orvlog/OrvlogConsole.h"
#include "tools/orvlog/OrvlogFormat.h"
#include "tools/orvlog/OrvlogProgress.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvlog {

class EventPrinter {
public:
    // mark: the sequence number that the first event follows, if there is
    // one; progress (may be null) is wiped before a gap is reported.
    EventPrinter(const Options& options, Console& console, OrvEventLogRetrievalMode mode,
                 std::optional<ULONG> mark, std::optional<ULONG> limit, Progress* progress);

    void Begin();
    // Writes what passes of events, in order. False once the limit has been
    // reached: the rest of events and every later event are dropped.
    bool Print(const std::vector<LogEvent>& events);
    bool LimitReached() const { return limit_ && printed_ >= *limit_; }
    unsigned long long Printed() const { return printed_; }

private:
    const Options& options_;
    Console& console_;
    std::unique_ptr<EventFormatter> formatter_;
    SequenceTracker tracker_;
    std::optional<ULONG> limit_;
    Progress* progress_;
    unsigned long long printed_ = 0;
};

}  // namespace orvlog
