#include "tools/orvlog/commands/OrvlogStart.h"

#include "tools/orvlog/cli/OrvlogSelection.h"
#include "tools/orvlog/commands/OrvlogCommands.h"

namespace orvlog {

namespace {

// The mark before the newest tail events that pass the filters: as --max,
// --tail counts the events printed, not those read. Without a filter every
// event passes and the numbers say where to start; with one the log is
// read newest first until enough have passed.
HRESULT TailMark(const Options& options, EventSource& source, std::optional<ULONG> newest,
                 ULONG* mark) {
    const ULONG tail = *options.tail;
    *mark = 0;
    if (!newest) return S_OK;
    if (SelectsEverything(options)) {
        *mark = *newest > tail ? *newest - tail : 0;
        return S_OK;
    }
    OrvRetrievalParams params = {};  // mark 0: from the newest
    EventBatch batch;
    const std::vector<EventView>& events = batch.events;
    ULONG passed = 0;
    while (true) {
        params.noOfElts = options.batch;
        const HRESULT hr = source.ReadBatchInPlace(EventLogRetrievalMode_LIFO, &params, &batch);
        if (FAILED(hr)) return hr;
        for (const EventView& event : events) {
            if (!Selects(options, event) || ++passed < tail) continue;
            *mark = event.sequenceNumber > 0 ? event.sequenceNumber - 1 : 0;
            return S_OK;
        }
        // Fewer pass than asked for: all of them, from the oldest.
        if (params.bLast || events.empty()) return S_OK;
    }
}

}  // namespace

HRESULT EndOfLog(EventSource& source, OrvEventLogRetrievalMode mode, std::optional<ULONG>* end) {
    OrvRetrievalParams params = {};
    params.mark = 0;  // FIFO: before the oldest; LIFO: from the newest
    params.noOfElts = 1;
    EventBatch batch;
    const HRESULT hr = source.ReadBatchInPlace(mode, &params, &batch);
    if (FAILED(hr)) return hr;
    const std::vector<EventView>& events = batch.events;
    *end = events.empty() ? std::nullopt : std::optional<ULONG>(events.front().sequenceNumber);
    return hr;
}

bool GivenMark(const Options& options, StateFile* state, std::optional<ULONG> newest,
               EventSource& events, Console& console, StartPoint* start) {
    *start = StartPoint{};
    std::string source;
    if (options.tail) {
        ULONG mark = 0;
        if (FAILED(TailMark(options, events, newest, &mark))) {
            ReportFailure(console, events.LastFailure());
            return false;
        }
        start->mark = mark;
        start->checkFirst = false;
        return true;
    }
    if (state) {
        std::string why;
        SavedPlace place;
        if (!state->Load(&place, &why)) {
            console.err << "orvlog: " << why << "\n";
            return false;
        }
        start->mark = place.position;
        source = "the state file \"" + state->Path() + "\" holds";
        if (place.position && place.unconfirmed && *place.unconfirmed > *place.position) {
            start->writtenUpTo = place.unconfirmed;
            console.err << "orvlog: events " << *place.position + 1 << " to " << *place.unconfirmed
                        << " may have been written out already: the run before ended between "
                           "writing them and storing its place in \""
                        << state->Path() << "\"; they are listed again\n";
        }
    } else if (options.after) {
        start->mark = options.after;
        source = "--after";
    }
    // Below a newest-first mark beyond the newest event nothing is missing.
    const bool newestFirst =
        options.command == Command::List && options.mode == EventLogRetrievalMode_LIFO;
    if (start->mark && newest && *start->mark > *newest && !newestFirst) {
        console.err << "orvlog: " << source << " " << *start->mark
                    << ", beyond the newest event of the log, " << *newest;
        if (state) {
            console.err << ": the log numbers its events from lower again (it was reset or "
                           "replaced); remove \""
                        << state->Path() << "\" to start over from its oldest event";
        }
        console.err << "\n";
        return false;
    }
    return true;
}

}  // namespace orvlog
