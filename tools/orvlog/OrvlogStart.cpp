/*
 * Finds the sequence number from which reading starts. EndOfLog reads a single event to learn the
 * number at one end of the log. GivenMark compares the newest number with what the options or the
 * state file ask for, and either fills in the mark or refuses with a message.
 */
#include "tools/orvlog/OrvlogStart.h"

namespace orvlog {

HRESULT EndOfLog(EventSource& source, OrvEventLogRetrievalMode mode, std::optional<ULONG>* end) {
    OrvRetrievalParams params = {};
    params.mark = 0;  // FIFO: before the oldest; LIFO: from the newest
    params.noOfElts = 1;
    std::vector<LogEvent> events;
    const HRESULT hr = source.ReadBatch(mode, &params, &events);
    if (FAILED(hr)) return hr;
    *end = events.empty() ? std::nullopt : std::optional<ULONG>(events.front().sequenceNumber);
    return hr;
}

bool GivenMark(const Options& options, const StateFile* state, std::optional<ULONG> newest,
               Console& console, StartPoint* start) {
    *start = StartPoint{};
    std::string source;
    if (options.tail) {
        // With the newest event 100, a tail of 10 gives mark 90, so events 91 to 100 follow; with
        // the newest event 5 the mark is 0.
        start->mark = newest && *newest > *options.tail ? *newest - *options.tail : 0;
        start->checkFirst = false;
        return true;
    }
    if (state) {
        std::string why;
        // A state file that does not exist yet leaves the mark empty, which is no error.
        if (!state->Load(&start->mark, &why)) {
            console.err << "orvlog: " << why << "\n";
            return false;
        }
        source = "the state file \"" + state->Path() + "\" holds";
    } else if (options.after) {
        start->mark = options.after;
        source = "--after";
    }
    // Below a newest-first mark beyond the newest event nothing is missing.
    const bool newestFirst =
        options.command == Command::List && options.mode == EventLogRetrievalMode_LIFO;
    if (start->mark && newest && *start->mark > *newest && !newestFirst) {
        console.err << "orvlog: " << source << " " << *start->mark
                    << ", beyond the newest event of the log, " << *newest << "\n";
        return false;
    }
    return true;
}

}  // namespace orvlog
