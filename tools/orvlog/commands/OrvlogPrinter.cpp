/*
 * Turns batches of events into flushed output: Print puts a batch in order and passes each event
 * through the gap check, the filters and the formatter into one buffer. Begin, Print and ReportGap
 * all end in Flush, which writes that buffer and decides between success, limit and failure. Print
 * only notes a position in pending_; Flush moves it to position_, and to the state file if there
 * is one, once the output is flushed. Gap messages and warnings go to the error stream at once,
 * ahead of the batch they concern.
 */
#include "tools/orvlog/commands/OrvlogPrinter.h"

#include "tools/orvlog/cli/OrvlogSelection.h"
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/system/OrvlogTestHook.h"

#include <algorithm>

namespace orvlog {

// Options and console are kept by reference, progress and state as plain pointers, so all four
// must outlive the printer.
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
    // With a limit of 0 Flush answers LimitReached already here, which still counts as success.
    return Flush() != Outcome::Failed;
}

EventPrinter::Outcome EventPrinter::Flush() {
    // False when no event was read since the last flush, as for a header or a lone gap line; the
    // state file is then left alone.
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

void EventPrinter::Warn(const std::string& text) {
    if (progress_) progress_->Wipe();
    console_.err << "orvlog: " << text << "\n";
    console_.err.flush();
}

// The result refers either to the caller's vector or to reordered_, which the next call may
// overwrite. The first loop only compares, so a sound batch is not copied.
const std::vector<EventView>& EventPrinter::InReadingOrder(const std::vector<EventView>& events) {
    std::optional<ULONG> last = tracker_.Last();
    bool sound = true;
    for (const EventView& event : events) {
        if (last && !tracker_.Follows(*last, event.sequenceNumber)) {
            sound = false;
            break;
        }
        last = event.sequenceNumber;
    }
    if (sound) return events;

    const std::optional<ULONG> seen = tracker_.Last();
    const char* passed = tracker_.Follows(0, 1) ? ", at or before " : ", at or above ";
    reordered_.clear();
    for (const EventView& event : events) {
        if (seen && !tracker_.Follows(*seen, event.sequenceNumber)) {
            Warn("the controller sent sequence number " + std::to_string(event.sequenceNumber) +
                 passed + std::to_string(*seen) + " where reading stands; it is not printed");
            continue;
        }
        reordered_.push_back(event);
    }
    const auto earlier = [&](const EventView& a, const EventView& b) {
        return tracker_.Follows(a.sequenceNumber, b.sequenceNumber);
    };
    // With rising numbers and 4 seen last, the batch 7, 5, 5 warns once, for 5 after 7, and is
    // sorted to 5, 5, 7; the loop further down then leaves 5, 7.
    for (std::size_t i = 1; i < reordered_.size(); ++i) {
        if (earlier(reordered_[i], reordered_[i - 1])) {
            Warn("the controller sent sequence number " +
                 std::to_string(reordered_[i].sequenceNumber) + " after " +
                 std::to_string(reordered_[i - 1].sequenceNumber) +
                 ", out of order; the batch is printed in order");
            std::stable_sort(reordered_.begin(), reordered_.end(), earlier);
            break;
        }
    }
    const auto same = [](const EventView& a, const EventView& b) {
        return a.sequenceNumber == b.sequenceNumber;
    };
    // The batch is in order here, so equal numbers stand side by side, and the stable sort keeps
    // the copy sent first in front. The search goes on after the erased run, so a number sent
    // three times gets one warning.
    for (auto twice = std::adjacent_find(reordered_.begin(), reordered_.end(), same);
         twice != reordered_.end(); twice = std::adjacent_find(twice, reordered_.end(), same)) {
        Warn("the controller sent sequence number " + std::to_string(twice->sequenceNumber) +
             " more than once; it is printed once");
        const auto end = std::find_if(twice, reordered_.end(),
                                      [&](const EventView& e) { return !same(e, *twice); });
        twice = reordered_.erase(twice + 1, end);
    }
    return reordered_;
}

EventPrinter::Outcome EventPrinter::ReportGap(const Gap& gap) {
    if (progress_) progress_->Wipe();
    formatter_->AppendGap(gap, &buffer_);
    console_.err << GapMessage(gap) << "\n";
    console_.err.flush();
    return Flush();
}

EventPrinter::Outcome EventPrinter::Print(const std::vector<EventView>& batch) {
    const bool everything = SelectsEverything(options_);
    const std::vector<EventView>& events = InReadingOrder(batch);
    for (const EventView& event : events) {
        // Tested before the event is seen: with a limit of 2 and events 5, 6, 7 that all pass the
        // filters, the loop stops at 7 and the position becomes 6, so 7 is not skipped by a later
        // run.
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
        // pending_ has moved already, so a batch that the filters drop whole still advances the
        // position.
        if (!everything && !Selects(options_, event)) continue;
        formatter_->AppendEvent(event, &buffer_);
        ++printed_;
    }
    return Flush();
}

}  // namespace orvlog
