// clear --backup FILE: the whole log goes into FILE first, flushed and on
// the disk, then what arrived while it was read, and only then is the log
// cleared. A backup that fails in any way clears nothing.
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/commands/OrvlogPrinter.h"
#include "tools/orvlog/commands/OrvlogStart.h"

#include <algorithm>
#include <ostream>

namespace orvlog {

namespace {

// Reads oldest first from printer's position up to the newest event held
// when it starts. False with *cause when the backup cannot be whole. As list
// does, it asks for the next batch before it writes the one it holds, where
// the walk is sure to need it, so that the controller makes the one while
// the other goes into the file.
bool ReadUpToNewest(EventSource& source, const Options& options, EventPrinter& printer,
                    const FileOutput& file, std::string* cause) {
    std::optional<ULONG> newest;
    if (FAILED(EndOfLog(source, EventLogRetrievalMode_LIFO, &newest))) {
        *cause = FailureText(source.LastFailure());
        return false;
    }
    if (!newest) return true;
    OrvRetrievalParams params = {};
    params.mark = printer.Position().value_or(0);
    EventBatch batch;  // its storage reused from batch to batch
    std::vector<EventView>& events = batch.events;
    const AbandonUnreceivedRequest abandonUnreceived(source);
    bool requested = false;
    while (params.mark < *newest) {
        if (!requested) {
            params.noOfElts = options.batch;
            source.SendBatchRequest(EventLogRetrievalMode_FIFO, params);
        }
        requested = false;
        const ULONG asked = params.mark;
        if (FAILED(source.ReceiveBatch(&params, &batch))) {
            *cause = FailureText(source.LastFailure());
            return false;
        }
        // Wherever a controller that numbers out of order put them.
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [&](const EventView& e) { return e.sequenceNumber > *newest; }),
                     events.end());
        if (!params.bLast && !events.empty() && params.mark > asked && params.mark < *newest) {
            OrvRetrievalParams next = params;
            next.noOfElts = options.batch;
            source.SendBatchRequest(EventLogRetrievalMode_FIFO, next);
            requested = true;
        }
        if (printer.Print(events) == EventPrinter::Outcome::Failed) {
            *cause = file.Cause();
            return false;
        }
        if (params.bLast || events.empty()) break;
        if (params.mark <= asked) {
            // Asked again, the controller would answer the same.
            *cause = "the controller answered the request for the events after " +
                     std::to_string(asked) + " with a batch that ends at " +
                     std::to_string(params.mark);
            return false;
        }
    }
    return true;
}

}  // namespace

int BackUpLog(const Options& options, EventSource& source, Console& console,
              unsigned long long* saved) {
    const std::string& path = *options.backupFile;
    FileOutput file(path, options.force);
    std::ostream stream(&file);
    Console backup{stream, console.err, false, &file, false, true};
    auto refused = [&](const std::string& cause) {
        console.err << "orvlog: the backup to \"" << path << "\" failed: " << cause
                    << "; nothing was cleared\n";
        return kExitFailure;
    };
    if (file.Existed()) return refused("the file exists; --force replaces it");
    if (file.Failed()) return refused(file.Cause());

    // One message says why, naming the backup; the log stays as it is.
    EventPrinter printer(options, backup, EventLogRetrievalMode_FIFO, std::nullopt, std::nullopt,
                         nullptr);
    if (!printer.Begin()) return refused(file.Cause());
    std::string cause;
    for (int pass = 0; pass < 2; ++pass) {
        if (!ReadUpToNewest(source, options, printer, file, &cause)) return refused(cause);
    }
    if (!file.SyncToDisk()) return refused(file.Cause());
    *saved = printer.Printed();
    return kExitSuccess;
}

}  // namespace orvlog
