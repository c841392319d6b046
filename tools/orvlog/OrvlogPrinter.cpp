#include "tools/orvlog/OrvlogPrinter.h"

namespace orvlog {

EventPrinter::EventPrinter(const Options& options, Console& console, OrvEventLogRetrievalMode mode,
                           std::optional<ULONG> mark, std::optional<ULONG> limit,
                           Progress* progress)
    : options_(options),
      console_(console),
      formatter_(MakeFormatter(options.format)),
      tracker_(mode, mark),
      limit_(limit),
      progress_(progress) {}

void EventPrinter::Begin() { console_.out << formatter_->Header(); }

bool EventPrinter::Print(const std::vector<LogEvent>& events) {
    for (const LogEvent& event : events) {
        if (LimitReached()) break;
        // Every event read counts for the gap check, also one that the
        // type filter then drops: a filtered event is not a lost one.
        if (const std::optional<Gap> gap = tracker_.See(event.sequenceNumber)) {
            if (progress_) progress_->Wipe();
            console_.out << formatter_->GapLine(*gap);
            console_.out.flush();
            console_.err << GapMessage(*gap) << "\n";
            console_.err.flush();
        }
        if (!options_.types.Passes(event.type)) continue;
        console_.out << formatter_->Event(event);
        ++printed_;
    }
    console_.out.flush();
    return !LimitReached();
}

}  // namespace orvlog
