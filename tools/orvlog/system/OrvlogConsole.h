// Where a command writes: its output, its diagnostics, and whether they go
// to a terminal (list shows its progress on a terminal that does not show
// the events too: there a progress line would run into them).
#pragma once

#include "tools/orvlog/system/OrvlogOutput.h"

#include <ostream>

namespace orvlog {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    // Why out stopped taking output, when it can tell (the executable's
    // standard output can); null: "the output could not be written".
    const OutputFailure* outFailure = nullptr;
    bool outIsTerminal = false;
    // A command that writes into a file of its own (a backup) says itself
    // why the file failed, in the one message of its failure.
    bool callerReportsOutputFailure = false;
};

// Flushes out; false when anything written to it since it was made did not
// go through.
bool FlushOutput(Console& console);
// The exit status of a command whose output failed, after saying why on
// standard error (nothing when the reader of a pipe has gone).
int OutputFailed(Console& console);

}  // namespace orvlog
