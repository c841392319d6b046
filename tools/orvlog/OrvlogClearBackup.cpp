// clear --backup FILE: the whole log goes into FILE first, flushed and on
// the disk, then what arrived while it was read, and only then is the log
// cleared. A backup that fails in any way clears nothing.
#include "tools/orvlog/OrvlogCommands.h"
#include "tools/orvlog/OrvlogPrinter.h"
#include "tools/orvlog/OrvlogStart.h"

#include <ostream>

namespace orvlog {

namespace {

// Reads oldest first from printer's position up to the newest event held
// when it starts.
HRESULT ReadUpToNewest(EventSource& source, const Options& options, EventPrinter& printer,
                       bool* outputFailed) {
    std::optional<ULONG> newest;
    HRESULT hr = EndOfLog(source, EventLogRetrievalMode_LIFO, &newest);
    if (FAILED(hr) || !newest) return hr;
    OrvRetrievalParams params = {};
    params.mark = printer.Position().value_or(0);
    while (params.mark < *newest) {
        params.noOfElts = options.batch;
        std::vector<LogEvent> events;
        hr = source.ReadBatch(EventLogRetrievalMode_FIFO, &params, &events);
        if (FAILED(hr)) return hr;
        std::size_t keep = 0;
        while (keep < events.size() && events[keep].sequenceNumber <= *newest) ++keep;
        events.resize(keep);
        if (printer.Print(events) == EventPrinter::Outcome::Failed) {
            *outputFailed = true;
            return E_FAIL;
        }
        if (params.bLast || events.empty()) break;
    }
    return S_OK;
}

}  // namespace

int BackUpLog(const Options& options, EventSource& source, Console& console,
              unsigned long long* saved) {
    const std::string& path = *options.backupFile;
    FileOutput file(path, options.force);
    std::ostream stream(&file);
    Console backup{stream, console.err, false, &file};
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
    bool outputFailed = false;
    if (!printer.Begin()) return refused(file.Cause());
    for (int pass = 0; pass < 2; ++pass) {
        if (FAILED(ReadUpToNewest(source, options, printer, &outputFailed))) {
            if (outputFailed) return refused(file.Cause());
            return refused(FailureText(source.LastFailure()));
        }
    }
    if (!file.SyncToDisk()) return refused(file.Cause());
    *saved = printer.Printed();
    return kExitSuccess;
}

}  // namespace orvlog
