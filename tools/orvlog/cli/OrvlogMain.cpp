/*
 * Carries one orvlog call from its words to an exit status. Help, version and usage errors are
 * answered from the parsed line alone, before any component is touched. Otherwise the event source
 * is opened, the simulator is started if a rate was given, and the command runs on that source.
 * One wakeup, built around the stop flag, serves both the opening and the command.
 */
#include "tools/orvlog/cli/OrvlogMain.h"

#include "tools/orvlog/com/OrvlogComSource.h"
#include "tools/orvlog/com/OrvlogSimulatorDemo.h"
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/system/OrvlogText.h"

namespace orvlog {

int RunOrvlog(const std::vector<std::string>& args, Console& console,
              const std::atomic<bool>* stopRequested,
              const std::function<void(int status)>& commandDone) {
    const CommandLine line = ParseCommandLine(args);
    switch (line.kind) {
        case CommandLine::Kind::Help:
            console.out << (line.topic ? CommandHelpText(*line.topic) : UsageText());
            return kExitSuccess;
        case CommandLine::Kind::Version:
            console.out << VersionText();
            return kExitSuccess;
        case CommandLine::Kind::UsageError:
            console.err << "orvlog: " << line.error << "\n\n"
                        << (line.topic ? CommandHelpText(*line.topic) : UsageText());
            return kExitUsage;
        case CommandLine::Kind::Run: break;
    }

    // Declared before the source, so it is destroyed after it: Open gets only the raw pointer.
    const auto wakeup = std::make_shared<Wakeup>(stopRequested);
    std::unique_ptr<ComEventSource> source;
    Failure failure;
    if (FAILED(ComEventSource::Open(Wide(line.options.url), line.options.timeoutMs,
                                    line.options.activation, wakeup.get(), &source, &failure))) {
        return ReportFailure(console, failure);
    }
    if (!source->ActivationNotice().empty()) {
        console.err << "orvlog: " << Utf8(source->ActivationNotice()) << "\n";
    }
    // Bound first: a URL that the component refuses is reported as such.
    SimulatedEvents simulated;
    if (line.options.simulateRate &&
        FAILED(simulated.Start(Wide(line.options.url), *line.options.simulateRate,
                               source->CurrentActivation(), &failure))) {
        return ReportFailure(console, failure);
    }
    const int status = RunCommand(line.options, *source, console, wakeup);
    // The simulator and the source are still alive here, so a callback that ends the process skips
    // their destructors. The earlier returns do not reach it.
    if (commandDone) commandDone(status);
    return status;
}

}  // namespace orvlog
