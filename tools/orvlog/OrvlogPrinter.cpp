#include "tools/orvlog/OrvlogPrinter.h"

#include "tools/orvlog/OrvlogCommands.h"
#include "tools/orvlog/OrvlogTestHook.h"

namespace orvlog {

EventPrinter::EventPrinter(const Options& options, Console& console, OrvEventLogRetrievalMode mode,
                           std::optional<ULONG> mark, std::optional<ULONG> limit,
                           Progress* progress, const StateFile* state)
    : options_(options),
      console_(console),
      formatter_(MakeFormatter(options.format, options.localTime)),
      tracker_(mode, mark),
      limit_(limit),
      progress_(progress),
      state_(state),
      position_(mark) {}

bool EventPrinter::Begin() {
    if (options_.header) formatter_->AppendHeader(&buffer_);
    return Flush() != Outcome::Failed;
}

EventPrinter::Outcome EventPrinter::Flush() {
    const bool moved = pending_ && pending_ != position_;
    std::string why;
    // The new position is written beside the state file before the output
    // goes out and put in place right after it, so that between the two
    // there is only a rename: a run killed in that moment lists this batch
    // again next time; one killed at any other moment repeats and skips
    // nothing.
    const auto stateFailed = [&] {
        console_.err << "orvlog: " << why << "\n";
        console_.err.flush();
        status_ = kExitFailure;
        return Outcome::Failed;
    };
    if (moved && state_ && !state_->Prepare(*pending_, &why)) return stateFailed();
    if (!buffer_.empty()) {
        console_.out.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    if (!FlushOutput(console_)) {
        if (moved && state_) state_->Discard();
        status_ = OutputFailed(console_);
        return Outcome::Failed;
    }
    if (moved) {
        if (state_) AtTestHook(TestHookPoint::PositionPending);
        if (state_ && !state_->Commit(&why)) return stateFailed();
        position_ = pending_;
    }
    return LimitReached() ? Outcome::LimitReached : Outcome::More;
}

EventPrinter::Outcome EventPrinter::ReportGap(const Gap& gap) {
    if (progress_) progress_->Wipe();
    formatter_->AppendGap(gap, &buffer_);
    console_.err << GapMessage(gap) << "\n";
    console_.err.flush();
    return Flush();
}

EventPrinter::Outcome EventPrinter::Print(const std::vector<LogEvent>& events) {
    const bool everything = SelectsEverything(options_);
    for (const LogEvent& event : events) {
        if (LimitReached()) break;
        // Every event read counts for the gap check, also one that a filter
        // then drops: a filtered event is not a lost one.
        if (const std::optional<Gap> gap = tracker_.See(event.sequenceNumber)) {
            if (progress_) progress_->Wipe();
            formatter_->AppendGap(*gap, &buffer_);
            console_.err << GapMessage(*gap) << "\n";
            console_.err.flush();
        }
        pending_ = event.sequenceNumber;
        if (!everything && !Selects(options_, event)) continue;
        formatter_->AppendEvent(event, &buffer_);
        ++printed_;
    }
    return Flush();
}

}  // namespace orvlog
