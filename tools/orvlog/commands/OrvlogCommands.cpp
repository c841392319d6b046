/*
 * Passes the chosen command to its Run function and returns that function's exit code; failures
 * are written to the console's error stream.
 */
#include "tools/orvlog/commands/OrvlogCommands.h"

namespace orvlog {

int ReportFailure(Console& console, const Failure& failure) {
    console.err << FailureMessage(failure) << "\n";
    console.err.flush();
    return kExitFailure;
}

int RunCommand(const Options& options, EventSource& source, Console& console,
               const std::shared_ptr<Wakeup>& wakeup) {
    switch (options.command) {
        case Command::Info: return RunInfo(options, source, console);
        case Command::Count: return RunCount(options, source, console);
        case Command::Size: return RunSize(options, source, console);
        case Command::Clear: return RunClear(options, source, console);
        // The dereference needs a non-null wakeup. Follow takes the shared_ptr itself, because its
        // subscription sink shares ownership.
        case Command::List: return RunList(options, source, console, *wakeup);
        case Command::Follow: return RunFollow(options, source, console, wakeup);
    }
    // Reached only when command holds none of the values above.
    return kExitUsage;
}

}  // namespace orvlog
