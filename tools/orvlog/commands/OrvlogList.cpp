// list: the whole log, or the part after --after, batch by batch. The state
// of the walk is the OrvRetrievalParams record that the component hands
// back after each batch: its mark is the last event received, and passing
// it again asks for the events after it. The walk is bounded by the log as
// it was when list started: oldest first it stops at the newest event of
// then, so that a log that grows faster than it is read still ends; newest
// first it reaches the oldest event of then, or says that it is gone.
#include "tools/orvlog/cli/OrvlogSelection.h"
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/commands/OrvlogPrinter.h"
#include "tools/orvlog/commands/OrvlogStart.h"

#include <algorithm>

namespace orvlog {

namespace {

// With --max and no filter, the last request asks only for what is still
// wanted; a filter may drop any number of events, so then the batch size
// stays.
LONG BatchSize(const Options& options, unsigned long long printed) {
    if (options.batch == kOptimalBatch || !options.max || !SelectsEverything(options)) {
        return options.batch;
    }
    const unsigned long long wanted = *options.max - printed;
    return wanted < static_cast<unsigned long long>(options.batch) ? static_cast<LONG>(wanted)
                                                                   : options.batch;
}

// Whether the walk needs the batch after one of inBatch events whatever is
// printed of it: --max cannot be reached within it, and the size of the
// next request does not hang on what it prints.
bool NextBatchNeeded(const Options& options, unsigned long long printed, std::size_t inBatch) {
    if (!options.max) return true;
    return (options.batch == kOptimalBatch || !SelectsEverything(options)) &&
           printed + inBatch < *options.max;
}

// Whether a batch took the walk on: in FIFO order above the mark it was
// asked with, newest first below it (mark 0 asks for the newest).
bool MarkMoved(OrvEventLogRetrievalMode mode, ULONG asked, ULONG answered) {
    if (mode == EventLogRetrievalMode_FIFO) return answered > asked;
    return asked == 0 || answered < asked;
}

}  // namespace

int RunList(const Options& options, EventSource& source, Console& console, Wakeup& wakeup) {
    const bool fifo = options.mode == EventLogRetrievalMode_FIFO;
    // However it is stopped, the closing line says how many events are out.
    unsigned long long written = 0;
    auto interrupted = [&]() {
        console.err << "orvlog: interrupted after " << written
                    << (written == 1 ? " event\n" : " events\n");
        console.err.flush();
        return kExitInterrupted;
    };
    auto failed = [&]() {
        if (wakeup.StopRequested()) return interrupted();
        return ReportFailure(console, source.LastFailure());
    };
    // The other end of the log as it stands now: where the walk ends.
    std::optional<ULONG> end;
    if (FAILED(EndOfLog(source, fifo ? EventLogRetrievalMode_LIFO : EventLogRetrievalMode_FIFO,
                        &end))) {
        return failed();
    }
    std::optional<StateFile> state;
    if (options.stateFile) state.emplace(*options.stateFile, options.url);
    StartPoint start;
    if (!GivenMark(options, state ? &*state : nullptr, fifo ? end : std::nullopt, source,
                   console, &start)) {
        return kExitFailure;
    }
    // Nothing is listed or changed when the state file cannot be written.
    std::string why;
    if (state && !state->Store(start.mark.value_or(0), &why)) {
        console.err << "orvlog: " << why << "\n";
        return kExitFailure;
    }

    Progress progress(console.err, console.errIsTerminal && !console.outIsTerminal);
    EventPrinter printer(options, console, options.mode,
                         start.checkFirst ? start.mark : std::nullopt, options.max, &progress,
                         state ? &*state : nullptr);
    if (start.writtenUpTo) printer.ExpectFirstAfter(*start.writtenUpTo);
    if (!printer.Begin()) return printer.Status();

    // Below sequence number 0 there is nothing; a LIFO mark of 0 would ask
    // for the newest events instead. An empty log has nothing to walk.
    const bool nothingToRead = !end || (!fifo && start.mark && *start.mark == 0) ||
                               (fifo && start.mark && *start.mark >= *end);

    OrvRetrievalParams params = {};
    params.mark = start.mark.value_or(0);
    unsigned long long read = 0;
    unsigned long batches = 0;
    std::optional<ULONG> lastRead;  // newest first: the oldest event it got to
    bool reachedEnd = nothingToRead;
    EventBatch batch;  // its storage reused from batch to batch
    std::vector<EventView>& events = batch.events;
    // The request for the next batch goes out before a batch is printed, so
    // that the controller makes the one while orvlog writes the other. It
    // is sent only when the walk is sure to need it; however the listing
    // ends, one that was not received is abandoned.
    const AbandonUnreceivedRequest abandonUnreceived(source);
    bool requested = false;
    while (!nothingToRead) {
        written = printer.Printed();
        if (wakeup.StopRequested()) {
            progress.Wipe();
            return interrupted();
        }
        if (!requested) {
            params.noOfElts = BatchSize(options, printer.Printed());
            source.SendBatchRequest(options.mode, params);
        }
        requested = false;
        const ULONG asked = params.mark;
        if (FAILED(source.ReceiveBatch(&params, &batch))) {
            progress.Wipe();
            return failed();
        }
        ++batches;
        read += events.size();
        if (fifo) {
            // Events that arrived after the start are left to the next run,
            // wherever a controller that numbers out of order put them.
            const auto beyond =
                std::remove_if(events.begin(), events.end(),
                               [&](const EventView& e) { return e.sequenceNumber > *end; });
            if (beyond != events.end()) {
                events.erase(beyond, events.end());
                reachedEnd = true;
            }
        }
        if (!events.empty()) lastRead = events.back().sequenceNumber;
        const bool endRead = fifo && lastRead && *lastRead >= *end;
        const bool goesOn = !reachedEnd && !endRead && !params.bLast && !events.empty() &&
                            MarkMoved(options.mode, asked, params.mark);
        if (goesOn && NextBatchNeeded(options, printer.Printed(), events.size())) {
            OrvRetrievalParams next = params;
            next.noOfElts = BatchSize(options, printer.Printed());
            source.SendBatchRequest(options.mode, next);
            requested = true;
        }
        EventPrinter::Outcome outcome = printer.Print(events);
        // The first event beyond the end came before the end itself: the
        // events up to the end went while the log was read.
        const std::optional<ULONG> position = printer.Position();
        if (fifo && reachedEnd && outcome == EventPrinter::Outcome::More && position &&
            *position < *end) {
            outcome = printer.ReportGap(Gap{*position, *end + 1});
        }
        if (outcome == EventPrinter::Outcome::Failed) {
            progress.Wipe();
            return printer.Status();
        }
        progress.BatchDone(read, batches);
        if (endRead) reachedEnd = true;
        if (outcome == EventPrinter::Outcome::LimitReached) break;
        if (reachedEnd) break;
        if (params.bLast) {
            reachedEnd = true;
            break;
        }
        if (!events.empty() && !MarkMoved(options.mode, asked, params.mark)) {
            // Asking again with this mark would get the same answer, for ever.
            progress.Wipe();
            console.err << "orvlog: the controller answered the request for the events "
                        << (fifo ? "after " : "below ") << asked << " with a batch that ends at "
                        << params.mark << "; the listing stops here, incomplete\n";
            return kExitFailure;
        }
        if (events.empty()) {
            // Asking again with the same mark would get the same answer.
            progress.Wipe();
            console.err << "orvlog: the controller sent an empty batch and announced more; the "
                           "listing is incomplete\n";
            return kExitFailure;
        }
    }
    // Newest first, the walk should have come down to the oldest event of
    // the start; what lies between went while it was read.
    if (!fifo && reachedEnd && !printer.LimitReached() && end) {
        if (lastRead && *lastRead > *end) {
            if (printer.ReportGap(Gap{*lastRead, *end - 1}) == EventPrinter::Outcome::Failed) {
                return printer.Status();
            }
        }
    }
    progress.Finish(printer.Printed(), read, batches);
    return kExitSuccess;
}

}  // namespace orvlog
