/*
 * Finds jumps between the sequence numbers of events read one after another and words them for the
 * user; See compares each number with the one kept in last_, so it needs them in reading order.
 */
#include "tools/orvlog/format/OrvlogSequence.h"

namespace orvlog {

SequenceTracker::SequenceTracker(OrvEventLogRetrievalMode mode, std::optional<ULONG> mark)
    : mode_(mode), last_(mode == EventLogRetrievalMode_FIFO ? mark : std::nullopt) {}

std::optional<Gap> SequenceTracker::See(ULONG sequenceNumber) {
    std::optional<Gap> gap;
    if (last_) {
        ULONG last = *last_;
        // In FIFO order with mark 10 and firstAfter_ 15, a first event 16 gives no gap, while 18
        // gives Gap{15, 18}: 16 and 17 are lost.
        if (firstAfter_ && Follows(last, *firstAfter_)) last = *firstAfter_;
        const bool jumped = mode_ == EventLogRetrievalMode_FIFO
                                ? sequenceNumber > last && sequenceNumber - last > 1
                                : sequenceNumber < last && last - sequenceNumber > 1;
        if (jumped) gap = Gap{last, sequenceNumber};
    }
    last_ = sequenceNumber;
    firstAfter_.reset();
    return gap;
}

std::string GapMessage(const Gap& gap) {
    const std::string low = std::to_string(gap.Lowest());
    if (gap.Lost() == 1) {
        return "orvlog: 1 event lost: sequence number " + low + " is gone from the log";
    }
    return "orvlog: " + std::to_string(gap.Lost()) + " events lost: sequence numbers " + low +
           " to " + std::to_string(gap.Highest()) + " are gone from the log";
}

}  // namespace orvlog
