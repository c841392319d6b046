// The part that list and follow share: each event read is checked against
// the one before it for lost events, filtered, formatted into one buffer
// per batch, and written and flushed with the batch, until the event limit
// (--max, --count) is reached. With --state the number of the last event
// is stored once its output has been flushed.
#pragma once

#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/commands/OrvlogProgress.h"
#include "tools/orvlog/format/OrvlogFormat.h"
#include "tools/orvlog/system/OrvlogConsole.h"
#include "tools/orvlog/system/OrvlogStateFile.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvlog {

class EventPrinter {
public:
    enum class Outcome {
        More,          // the batch is out; go on
        LimitReached,  // the rest of the batch and every later event are dropped
        Failed,        // output or state file failed; Status() says how to end
    };

    // mark: the sequence number that the first event follows, if there is
    // one; progress (may be null) is wiped before a gap is reported; state
    // (may be null) gets the number of the last event of each batch.
    EventPrinter(const Options& options, Console& console, OrvEventLogRetrievalMode mode,
                 std::optional<ULONG> mark, std::optional<ULONG> limit, Progress* progress,
                 const StateFile* state = nullptr);

    // The events up to number may be gone without a loss to report.
    void ExpectFirstAfter(ULONG number) { tracker_.ExpectFirstAfter(number); }
    // The header, written at once. False when the output failed.
    bool Begin();
    Outcome Print(const std::vector<EventView>& events);
    // Events that went missing where no event shows it (the oldest of a
    // newest-first walk): the gap line and the message.
    Outcome ReportGap(const Gap& gap);

    bool LimitReached() const { return limit_ && printed_ >= *limit_; }
    unsigned long long Printed() const { return printed_; }
    // The number of the last event whose batch is out (printed or dropped
    // by the filters), else the mark.
    std::optional<ULONG> Position() const { return position_; }
    // After Failed: the exit status, the reason already said.
    int Status() const { return status_; }

private:
    Outcome Flush();
    // The batch as it can be printed: in the order of reading, each number
    // once, nothing at or before the last one seen. A controller that
    // numbers otherwise is named in a warning for each fault; the common,
    // sound batch is handed back as it is.
    const std::vector<EventView>& InReadingOrder(const std::vector<EventView>& events);
    void Warn(const std::string& text);

    const Options& options_;
    Console& console_;
    std::unique_ptr<EventFormatter> formatter_;
    SequenceTracker tracker_;
    std::optional<ULONG> limit_;
    Progress* progress_;
    const StateFile* state_;
    std::string buffer_;  // reused from batch to batch
    std::vector<EventView> reordered_;  // a faulty batch, put right
    unsigned long long printed_ = 0;
    std::optional<ULONG> position_;
    std::optional<ULONG> pending_;  // the position once the buffer is out
    int status_ = 0;
};

}  // namespace orvlog
