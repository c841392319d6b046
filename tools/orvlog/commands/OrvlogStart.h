// Where list and follow begin: the ends of the log as it stands when they
// start, and the mark after which they read, from --after, --state, --tail
// or the log itself. Both check a given mark against the newest event, so
// that a mark that names no event yet is an error, not a silent nothing.
#pragma once

#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/commands/OrvlogEventSource.h"
#include "tools/orvlog/system/OrvlogConsole.h"
#include "tools/orvlog/system/OrvlogStateFile.h"

#include <optional>

namespace orvlog {

// The sequence number of the first event in mode's order (the oldest for
// FIFO, the newest for LIFO); none when the log is empty.
HRESULT EndOfLog(EventSource& source, OrvEventLogRetrievalMode mode, std::optional<ULONG>* end);

struct StartPoint {
    // The events after it are read; none: from the oldest (list) or the
    // newest (follow) the log holds.
    std::optional<ULONG> mark;
    // Whether the first event must follow the mark (a gap before it is
    // reported); not for --tail, which starts wherever the log starts.
    bool checkFirst = true;
    // The events after mark up to this one may have been written out
    // already, by a run that ended before it stored its place: they are
    // listed again, and not counted as lost when they are gone.
    std::optional<ULONG> writtenUpTo;
};

// The mark given on the command line or in the state file, checked against
// newest (the newest event held now; none for an empty log), or the mark
// before the newest --tail events that the filters let through, read from
// source. False after the complaint has been written.
bool GivenMark(const Options& options, StateFile* state, std::optional<ULONG> newest,
               EventSource& source, Console& console, StartPoint* start);

}  // namespace orvlog
