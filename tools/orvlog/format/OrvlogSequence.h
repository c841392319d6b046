// Lost events are never silent. A controller numbers its events one by one
// and never reuses a number, so a jump between the numbers of two events
// that orvlog reads one after the other means that the events in between
// are gone: the ring buffer overwrote them, or the log was cleared.
#pragma once

#include "OrvEventLog.h"

#include <optional>
#include <string>

namespace orvlog {

struct Gap {
    ULONG before = 0;  // the number seen last (or the mark)
    ULONG after = 0;   // the number seen next
    // The lost numbers lie strictly between before and after.
    ULONG Lowest() const { return (before < after ? before : after) + 1; }
    ULONG Highest() const { return (before < after ? after : before) - 1; }
    ULONG Lost() const { return Highest() - Lowest() + 1; }
};

class SequenceTracker {
public:
    // With a mark in FIFO order the first event must be mark + 1. In LIFO
    // order the first event is not checked: below a mark that lies beyond
    // the newest event there is nothing missing, only nothing yet.
    SequenceTracker(OrvEventLogRetrievalMode mode, std::optional<ULONG> mark);

    // The next event in the order of reading; the gap before it, if any.
    // A number that goes the wrong way (a controller that started counting
    // again) is no loss that can be counted: the walk continues from it.
    // The printer puts a batch in the order of reading first, so such a
    // number reaches it only from a caller of its own.
    std::optional<Gap> See(ULONG sequenceNumber);
    // The first event is checked against number instead of the mark when
    // number is the later: the events up to it need not be there.
    void ExpectFirstAfter(ULONG number) { firstAfter_ = number; }
    // The number seen last, or the mark; none before the first in LIFO.
    std::optional<ULONG> Last() const { return last_; }
    // Whether b comes after a in the order of reading.
    bool Follows(ULONG a, ULONG b) const {
        return mode_ == EventLogRetrievalMode_FIFO ? b > a : b < a;
    }

private:
    OrvEventLogRetrievalMode mode_;
    std::optional<ULONG> last_;
    std::optional<ULONG> firstAfter_;
};

// "orvlog: 4 events lost: sequence numbers 1031 to 1034 are gone from the log"
std::string GapMessage(const Gap& gap);

}  // namespace orvlog
