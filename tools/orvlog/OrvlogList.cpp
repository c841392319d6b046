// list: the whole log, or the part after --after, batch by batch. The state
// of the walk is the OrvRetrievalParams record that the component hands
// back after each batch: its mark is the last event received, and passing
// it again asks for the events after it.
#include "tools/orvlog/OrvlogCommands.h"
#include "tools/orvlog/OrvlogPrinter.h"

namespace orvlog {

namespace {

// With --max and no type filter, the last request asks only for what is
// still wanted; a filter may drop any number of events, so then the batch
// size stays.
LONG BatchSize(const Options& options, unsigned long long printed) {
    if (options.batch == kOptimalBatch || !options.max || !options.types.PassesAll()) {
        return options.batch;
    }
    const unsigned long long wanted = *options.max - printed;
    return wanted < static_cast<unsigned long long>(options.batch) ? static_cast<LONG>(wanted)
                                                                   : options.batch;
}

}  // namespace

int RunList(const Options& options, EventSource& source, Console& console, Wakeup& wakeup) {
    Progress progress(console.err, console.errIsTerminal);
    EventPrinter printer(options, console, options.mode, options.after, options.max, &progress);
    printer.Begin();

    // Below sequence number 0 there is nothing; a LIFO mark of 0 would ask
    // for the newest events instead.
    const bool nothingToRead =
        options.mode == EventLogRetrievalMode_LIFO && options.after && *options.after == 0;

    OrvRetrievalParams params = {};
    params.mark = options.after.value_or(0);
    unsigned long long read = 0;
    unsigned long batches = 0;
    while (!nothingToRead) {
        if (wakeup.StopRequested()) {
            progress.Wipe();
            console.err << "orvlog: interrupted after " << printer.Printed() << " events\n";
            return kExitInterrupted;
        }
        params.noOfElts = BatchSize(options, printer.Printed());
        std::vector<LogEvent> events;
        if (FAILED(source.ReadBatch(options.mode, &params, &events))) {
            progress.Wipe();
            return ReportFailure(console, source.LastFailure());
        }
        ++batches;
        read += events.size();
        const bool wantMore = printer.Print(events);
        progress.BatchDone(read, batches);
        if (!wantMore || params.bLast) break;
        if (events.empty()) {
            // Asking again with the same mark would get the same answer.
            progress.Wipe();
            console.err << "orvlog: the controller sent an empty batch and announced more; the "
                           "listing is incomplete\n";
            return kExitFailure;
        }
    }
    progress.Finish(printer.Printed(), read, batches);
    return kExitSuccess;
}

}  // namespace orvlog
