// The help texts. docs/orvlog.md says the same at more length; keep the two
// in step.
#include "tools/orvlog/cli/OrvlogOptions.h"

namespace orvlog {

namespace {

// CommandHelpText ends every command's text with this block and UsageText shows it as well, so an
// option described here has to hold for all six commands. The #ifdef can stand inside the
// initializer because directives are handled before neighbouring literals are joined; on other
// platforms the three lines of --out-of-process drop out. The default 10000 is typed by hand and
// has to follow kDefaultTimeoutMs. The last line needs its newline, since callers append text
// straight after it.
const char kCommonOptions[] =
    "  --timeout MS      time-out of each request to the controller, in\n"
    "                    milliseconds (default 10000)\n"
#ifdef _WIN32
    "  --out-of-process  use the component in the system's DLL surrogate only;\n"
    "                    without it a 64-bit orvlog falls back to the\n"
    "                    surrogate when the component cannot run in its process\n"
#endif
    "  -h, --help        this text\n"
    "  --version         orvlog's version\n"
    "  --                the words after it are no options\n";

// Shared by info, count and size. It offers no csv, unlike kReaderOptions, so it does not fit a
// command that writes events in rows.
const char kFigureOptions[] =
    "  -o, --format FORMAT\n"
    "                    text (default) or json (one object, for scripts)\n";

// Shared by list and follow; what only one of them takes, such as --max or --poll, is written in
// that command's own case. The wording has to match Selects: both time bounds are inclusive, and a
// range includes both its ends. The four type names correspond to the four flags of TypeFilter,
// with none for untyped. "optimal" is the kOptimalBatch default.
const char kReaderOptions[] =
    "  --batch N         ask for N events per request, or --batch optimal\n"
    "                    (default) to let the controller choose\n"
    "  --type LIST       only these types: a comma-separated list of error,\n"
    "                    warning, state and none\n"
    "  --since TIME      only events stamped at or after TIME: ISO 8601 in UTC\n"
    "                    (2024-05-01T08:00:00.25Z), local (2024-05-01T10:00),\n"
    "                    before now (-90s, -30m, -2h, -7d), now, or today or\n"
    "                    yesterday (local midnight)\n"
    "  --until TIME      only events stamped at or before TIME\n"
    "  --domain LIST     only these domains: numbers and ranges (1,5,10-20)\n"
    "  --number LIST     only these event numbers: numbers and ranges\n"
    "  -o, --format FORMAT\n"
    "                    text (default), json (one object per line) or csv\n"
    "  --no-header       no header row (text and csv)\n"
    "  --local           text shows local time instead of UTC\n"
    "  --state FILE      start after the sequence number in FILE and store\n"
    "                    there the last one written out\n"
    "  -n, --tail N      first the newest N events that pass the filters, in\n"
    "                    time order\n";

}  // namespace

// ORVLOG_VERSION has to be a macro that expands to a narrow string literal, because the compiler
// joins it with the literals on either side; a variable in its place would not compile.
std::string VersionText() { return "orvlog " ORVLOG_VERSION "\n"; }

std::string UsageText() {
    // Neighbouring literals are joined before + is applied, so this is one long literal, the
    // common options and a second literal. One side of the first + has to be a std::string, as two
    // character arrays cannot be added. Nothing ties the command list to the Command enum: a new
    // command, or a changed exit status, has to be entered here by hand.
    return "usage: orvlog URL COMMAND [OPTIONS]\n"
           "       orvlog [COMMAND] --help\n"
           "       orvlog --version\n"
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
           "Exit status: 0 success, 1 failure, 2 bad usage, 130 list interrupted,\n"
           "141 the reader of the output went away.\n";
}

// Each text is built in the same order: synopsis, description, the command's own options, the
// shared block if it has one, and kCommonOptions last. The pieces are joined without a separator,
// so each must end in a newline, or the next option would continue its last line.
std::string CommandHelpText(Command command) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when Command grows.
    switch (command) {
        case Command::Info:
            return "usage: orvlog URL info [--format text|json] [--timeout MS]\n"
                   "\n"
                   "Prints the number of events in the log, the size of its buffer, how\n"
                   "full the buffer is, and the sequence numbers of the oldest and the\n"
                   "newest event (\"-\" when the log is empty).\n"
                   "\n"
                   "options:\n" +
                   std::string(kFigureOptions) + std::string(kCommonOptions);
        case Command::Count:
            return "usage: orvlog URL count [--format text|json] [--timeout MS]\n"
                   "\n"
                   "Prints the number of events in the log.\n"
                   "\n"
                   "options:\n" +
                   std::string(kFigureOptions) + std::string(kCommonOptions);
        case Command::Size:
            return "usage: orvlog URL size [--format text|json] [--timeout MS]\n"
                   "\n"
                   "Prints the size of the log buffer: how many events the log holds\n"
                   "before the oldest are overwritten.\n"
                   "\n"
                   "options:\n" +
                   std::string(kFigureOptions) + std::string(kCommonOptions);
        case Command::List:
            // The meaning of --after turns with the reading direction: with SEQ 100, --fifo takes
            // 101 and up, --lifo takes 99 and down. The synopsis shows --after, --state and --tail
            // as alternatives because each one settles where reading starts; another option of
            // that kind belongs in the same bracket.
            return "usage: orvlog URL list [--fifo | --lifo] [--batch N | --batch optimal]\n"
                   "                       [--after SEQ | --state FILE | --tail N] [--max N]\n"
                   "                       [--type LIST] [--since TIME] [--until TIME]\n"
                   "                       [--domain LIST] [--number LIST] [--local]\n"
                   "                       [--format text|json|csv] [--no-header] [--timeout MS]\n"
                   "\n"
                   "Lists the events of the log, reading them in batches. Events lost\n"
                   "to the ring buffer or to a clear while the log is read are reported\n"
                   "on standard error with their number.\n"
                   "\n"
                   "options:\n"
                   "  --fifo            oldest first (default); ends at the newest event\n"
                   "                    that the log held when list started\n"
                   "  -r, --lifo        newest first\n"
                   "  --after SEQ       start after sequence number SEQ: the events\n"
                   "                    above SEQ with --fifo, below SEQ with --lifo\n"
                   "  --max N           stop after N events have been listed\n" +
                   std::string(kReaderOptions) + std::string(kCommonOptions);
        case Command::Clear:
            // The format option is spelled out here because it governs the backup file and allows
            // csv, which kFigureOptions lacks. kReaderOptions would not fit either: it would
            // promise filters, while the backup takes the whole log.
            return "usage: orvlog URL clear [--all] [--backup FILE [--force]\n"
                   "                        [--format text|json|csv]] [--timeout MS]\n"
                   "\n"
                   "Clears the log. Sequence numbers are not reused: the next event\n"
                   "still gets the next number. What was done is said on standard error.\n"
                   "\n"
                   "options:\n"
                   "  --all             clear every log of the controller\n"
                   "  --backup FILE     first save the whole log into FILE, on the disk;\n"
                   "                    a backup that fails clears nothing; FILE must\n"
                   "                    not exist yet\n"
                   "  --force           let --backup replace an existing FILE\n"
                   "  -o, --format FORMAT\n"
                   "                    the format of the backup: text (default), json, csv\n" +
                   std::string(kCommonOptions);
        case Command::Follow:
            // The defaults 30 and 5 in this text repeat kDefaultRetryMaxSeconds and
            // kDefaultPollSeconds and have to change with them. The --simulate lines follow the
            // shared reader options instead of joining them, since list would otherwise show an
            // option that its synopsis does not have.
            return "usage: orvlog URL follow [--after SEQ | --state FILE | --tail N]\n"
                   "                         [--for SECONDS] [--count N] [--retry-max SECONDS]\n"
                   "                         [--poll SECONDS] [--batch N | --batch optimal]\n"
                   "                         [--type LIST] [--since TIME] [--until TIME]\n"
                   "                         [--domain LIST] [--number LIST] [--local]\n"
                   "                         [--format text|json|csv] [--no-header]\n"
                   "                         [--timeout MS] [--simulate RATE]\n"
                   "\n"
                   "Subscribes to new events of the controller, prints the events\n"
                   "after SEQ that the log holds (without --after: none, it starts at\n"
                   "the newest event), then every new event as it arrives, each\n"
                   "exactly once. A failed request is retried; what the log lost\n"
                   "meanwhile is reported. Ends on Ctrl-C, after --for seconds or after\n"
                   "--count events, unsubscribes, and says the last event it got to.\n"
                   "\n"
                   "options:\n"
                   "  --after SEQ       print the events above SEQ first\n"
                   "  --for SECONDS     stop after this many seconds\n"
                   "  --count N         stop after N events have been printed\n"
                   "  --retry-max SECONDS  after a failure it tries again, waiting longer\n"
                   "                    each time, at most this long (default 30)\n"
                   "  --poll SECONDS    read also this often without a notification\n"
                   "                    (default 5)\n" +
                   std::string(kReaderOptions) +
                   "  --simulate RATE   have the controller simulator post RATE events a\n"
                   "                    second into the log meanwhile (for demonstrations;\n"
                   "                    only the simulator knows how)\n" +
                   std::string(kCommonOptions);
    }
    // Reached only with a value outside the enumerators, which a cast can produce. Without this
    // return the function would then run off its end, which is undefined behaviour.
    return UsageText();
}

}  // namespace orvlog
