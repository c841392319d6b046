// The help texts. docs/orvlog.md says the same at more length; keep the two
// in step.
#include "tools/orvlog/OrvlogOptions.h"

namespace orvlog {

namespace {

// Ends the help of every command and is part of the general usage. The default named here repeats
// kDefaultTimeoutMs, so change both together.
const char kCommonOptions[] =
    "  --timeout MS      time-out of each request to the controller, in\n"
    "                    milliseconds (default 10000)\n"
    "  --help            this text\n";

// Shared by list and follow, the two commands that print events. "optimal" stands for
// kOptimalBatch, and the defaults named here are those of Options. The block ends with a line end,
// so that another block can follow directly.
const char kReaderOptions[] =
    "  --batch N         ask for N events per request, or --batch optimal\n"
    "                    (default) to let the controller choose\n"
    "  --type LIST       only these types: a comma-separated list of error,\n"
    "                    warning and state\n"
    "  --format FORMAT   text (default), json (one object per line) or csv\n";

}  // namespace

// The std::string around kCommonOptions is needed: two character arrays cannot be joined with +. A
// new command needs a line in this list as well as a case in CommandHelpText.
std::string UsageText() {
    return "usage: orvlog URL COMMAND [OPTIONS]\n"
           "       orvlog [COMMAND] --help\n"
           "\n"
           "URL names one event log of a controller: /CONTROLLER/EVENTLOGS/LOG\n"
           "\n"
           "commands:\n"
           "  info     number of events, buffer size, fill, oldest and newest\n"
           "           sequence number\n"
           "  count    number of events in the log\n"
           "  size     size of the log buffer, in events\n"
           "  list     list the events (--fifo oldest first, --lifo newest first)\n"
           "  clear    clear the log, or with --all every log of the controller\n"
           "  follow   print new events as they arrive, until Ctrl-C\n"
           "\n"
           "options of every command:\n" +
           std::string(kCommonOptions) +
           "\n"
           "\"orvlog COMMAND --help\" describes the options of a command.\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

// Each text is built in the same order: usage line, description, the command's own options, then
// the shared blocks, so that --help comes last. The switch has no default, which lets a compiler
// warn when a new Command has no case.
std::string CommandHelpText(Command command) {
    switch (command) {
        // An empty log has no oldest or newest event, hence the "-" in place of their numbers.
        case Command::Info:
            return "usage: orvlog URL info [--timeout MS]\n"
                   "\n"
                   "Prints the number of events in the log, the size of its buffer, how\n"
                   "full the buffer is, and the sequence numbers of the oldest and the\n"
                   "newest event (\"-\" when the log is empty).\n"
                   "\n"
                   "options:\n" +
                   std::string(kCommonOptions);
        // This is what the log holds now. It has nothing to do with the --count option of follow,
        // which is a limit.
        case Command::Count:
            return "usage: orvlog URL count [--timeout MS]\n"
                   "\n"
                   "Prints the number of events in the log.\n"
                   "\n"
                   "options:\n" +
                   std::string(kCommonOptions);
        // The capacity, not the fill: a log with 250 events in a buffer of 1000 shows 1000 here
        // and 250 under count.
        case Command::Size:
            return "usage: orvlog URL size [--timeout MS]\n"
                   "\n"
                   "Prints the size of the log buffer: how many events the log holds\n"
                   "before the oldest are overwritten.\n"
                   "\n"
                   "options:\n" +
                   std::string(kCommonOptions);
        // The meaning of --after turns with the direction. In a log of events 1 to 100, --after 40
        // lists 41 to 100 with --fifo, but 39 down to 1 with --lifo. --max counts events that were
        // printed, not those read: with --type error and --max 5 the listing goes on until five
        // errors have been shown or the log ends.
        case Command::List:
            return "usage: orvlog URL list [--fifo | --lifo] [--batch N | --batch optimal]\n"
                   "                       [--after SEQ] [--max N] [--type LIST]\n"
                   "                       [--format text|json|csv] [--timeout MS]\n"
                   "\n"
                   "Lists the events of the log, reading them in batches. Events lost\n"
                   "to the ring buffer or to a clear while the log is read are reported\n"
                   "on standard error with their number.\n"
                   "\n"
                   "options:\n"
                   "  --fifo            oldest first (default)\n"
                   "  --lifo            newest first\n"
                   "  --after SEQ       start after sequence number SEQ: the events\n"
                   "                    above SEQ with --fifo, below SEQ with --lifo\n"
                   "  --max N           stop after N events have been listed\n" +
                   std::string(kReaderOptions) + std::string(kCommonOptions);
        // Because numbers go on after a clear, a sequence number noted earlier keeps its place: if
        // 500 was the newest event, the next one is 501, and --after 500 still finds it. No event
        // is printed, so the reader options are left out.
        case Command::Clear:
            return "usage: orvlog URL clear [--all] [--timeout MS]\n"
                   "\n"
                   "Clears the log. Sequence numbers are not reused: the next event\n"
                   "still gets the next number.\n"
                   "\n"
                   "options:\n"
                   "  --all             clear every log of the controller\n" +
                   std::string(kCommonOptions);
        // With 100 as the newest event, --after 95 prints 96 to 100 first and then goes on with
        // 101; without --after the first event printed is 101. --for and --count may be given
        // together, and whichever is reached first ends the run. --simulate stands after the
        // shared reader options because list does not have it.
        case Command::Follow:
            return "usage: orvlog URL follow [--after SEQ] [--for SECONDS] [--count N]\n"
                   "                         [--batch N | --batch optimal] [--type LIST]\n"
                   "                         [--format text|json|csv] [--timeout MS]\n"
                   "                         [--simulate RATE]\n"
                   "\n"
                   "Subscribes to new events of the controller, prints the events\n"
                   "after SEQ that the log holds (without --after: none, it starts at\n"
                   "the newest event), then every new event as it arrives, each\n"
                   "exactly once. Ends on Ctrl-C, after --for seconds or after --count\n"
                   "events, and unsubscribes.\n"
                   "\n"
                   "options:\n"
                   "  --after SEQ       print the events above SEQ first\n"
                   "  --for SECONDS     stop after this many seconds\n"
                   "  --count N         stop after N events have been printed\n" +
                   std::string(kReaderOptions) +
                   "  --simulate RATE   have the controller simulator post RATE events a\n"
                   "                    second into the log meanwhile (for demonstrations;\n"
                   "                    only the simulator knows how)\n" +
                   std::string(kCommonOptions);
    }
    // Reached only with a value outside the enum, since every case returns; the general usage is
    // then the answer.
    return UsageText();
}

}  // namespace orvlog
