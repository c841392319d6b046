/*
 * Flushes a command's output and turns a failed write into an exit status, with at most one
 * message on standard error.
 */
#include "tools/orvlog/system/OrvlogConsole.h"

namespace orvlog {

bool FlushOutput(Console& console) {
    console.out.flush();
    return !console.out.fail();
}

int OutputFailed(Console& console) {
    if (console.outFailure && console.outFailure->ReaderGone()) return kExitReaderGone;
    // The status is still 1; only the message is left to the caller.
    if (console.callerReportsOutputFailure) return 1;
    console.err << "orvlog: writing the output failed: "
                << (console.outFailure ? console.outFailure->Cause()
                                       : std::string("the output stream refused it"))
                << "\n";
    console.err.flush();
    return 1;
}

}  // namespace orvlog
