/*
 * Turns the words after the program name into a CommandLine, driven by tables of options and
 * commands. A first pass sorts the arguments into plain words and options with raw values, because
 * the command that decides which options are allowed may come after them. A second pass checks
 * each option against that command, stores its value in Options and then looks for combinations
 * that contradict each other. The first problem met becomes a usage error, and the public entry
 * point adds the command whose help should go with it.
 */
#include "tools/orvlog/cli/OrvlogOptions.h"

namespace orvlog {

namespace {

// One bit per command, at the position of its enum value: a command with value 2 gives 1u << 2 =
// 4. Sets of commands are then joined with | and tested with &.
constexpr unsigned Bit(Command c) { return 1u << static_cast<unsigned>(c); }
constexpr unsigned kEveryCommand = Bit(Command::Info) | Bit(Command::Count) | Bit(Command::Size) |
                                   Bit(Command::List) | Bit(Command::Clear) | Bit(Command::Follow);
constexpr unsigned kReaders = Bit(Command::List) | Bit(Command::Follow);

// What an option is once its name has been looked up. The checks for repeats and conflicts compare
// these ids, so -n and --tail count as the same option.
enum class OptionId {
    Timeout, Fifo, Lifo, Batch, After, Max, Type, Format, All, For, Count, Simulate,
    NoHeader, Local, State, Tail, Since, Until, Domain, Number, Backup, RetryMax, Poll,
    OutOfProcess, Force
};

// The largest value 32 bits hold. Numbers are read as unsigned long long and checked against a
// limit no higher than this before a store function narrows them, so the casts lose nothing.
constexpr unsigned long long kUlongMax = 4294967295ull;

// The values of an option that takes a number: what the number is, in the
// words of its error text, its range, and where it goes.
struct NumberRange {
    const char* what = nullptr;
    unsigned long long low = 0;
    unsigned long long high = 0;
    // Null marks an option that is not a plain number; Apply tests this pointer to choose between
    // ApplyNumber and its own switch. It is called after the range check, with a value from low to
    // high.
    void (*store)(Options* options, unsigned long long value) = nullptr;
};

struct OptionDefinition {
    const char* name;
    OptionId id;
    bool takesValue;
    // A mask built with Bit. Parse tests it only once the command is known, which is after all
    // arguments have been read.
    unsigned commands;  // the commands that accept it
    NumberRange number;  // for an option that takes a number
};

// A row with a store function needs no code of its own in Apply, while a row with an empty
// NumberRange needs a case in its switch that returns. Names must be unique, as FindOption stops
// at the first match. --batch ends at 2147483647 because its field is a signed LONG.
const OptionDefinition kOptions[] = {
    {"--timeout", OptionId::Timeout, true, kEveryCommand,
     {"number of milliseconds", 1, kUlongMax,
      [](Options* o, unsigned long long n) { o->timeoutMs = static_cast<ULONG>(n); }}},
    {"--out-of-process", OptionId::OutOfProcess, false, kEveryCommand, {}},
    {"--fifo", OptionId::Fifo, false, Bit(Command::List), {}},
    {"--lifo", OptionId::Lifo, false, Bit(Command::List), {}},
    {"--batch", OptionId::Batch, true, kReaders,
     {"number", 1, 2147483647ull,
      [](Options* o, unsigned long long n) { o->batch = static_cast<LONG>(n); }}},
    {"--after", OptionId::After, true, kReaders,
     {"sequence number", 0, kUlongMax,
      [](Options* o, unsigned long long n) { o->after = static_cast<ULONG>(n); }}},
    {"--max", OptionId::Max, true, Bit(Command::List),
     {"number", 1, kUlongMax,
      [](Options* o, unsigned long long n) { o->max = static_cast<ULONG>(n); }}},
    {"--type", OptionId::Type, true, kReaders, {}},
    {"--format", OptionId::Format, true, kEveryCommand, {}},
    {"--no-header", OptionId::NoHeader, false, kReaders, {}},
    {"--local", OptionId::Local, false, kReaders, {}},
    {"--state", OptionId::State, true, kReaders, {}},
    {"--tail", OptionId::Tail, true, kReaders,
     {"number", 1, kUlongMax,
      [](Options* o, unsigned long long n) { o->tail = static_cast<ULONG>(n); }}},
    {"--since", OptionId::Since, true, kReaders, {}},
    {"--until", OptionId::Until, true, kReaders, {}},
    {"--domain", OptionId::Domain, true, kReaders, {}},
    {"--number", OptionId::Number, true, kReaders, {}},
    {"--backup", OptionId::Backup, true, Bit(Command::Clear), {}},
    {"--force", OptionId::Force, false, Bit(Command::Clear), {}},
    {"--retry-max", OptionId::RetryMax, true, Bit(Command::Follow),
     {"number of seconds", 1, 86400,
      [](Options* o, unsigned long long n) { o->retryMaxSeconds = static_cast<ULONG>(n); }}},
    {"--poll", OptionId::Poll, true, Bit(Command::Follow),
     {"number of seconds", 1, 86400,
      [](Options* o, unsigned long long n) { o->pollSeconds = static_cast<ULONG>(n); }}},
    {"--all", OptionId::All, false, Bit(Command::Clear), {}},
    {"--for", OptionId::For, true, Bit(Command::Follow),
     {"number of seconds", 1, kUlongMax,
      [](Options* o, unsigned long long n) { o->forSeconds = static_cast<ULONG>(n); }}},
    {"--count", OptionId::Count, true, Bit(Command::Follow),
     {"number", 1, kUlongMax,
      [](Options* o, unsigned long long n) { o->count = static_cast<ULONG>(n); }}},
    {"--simulate", OptionId::Simulate, true, Bit(Command::Follow),
     {"number of events a second", 1, 1000,
      [](Options* o, unsigned long long n) { o->simulateRate = static_cast<ULONG>(n); }}},
};

// The short names that journalctl's and wevtutil's users type.
const struct {
    char letter;
    // Has to match a name in kOptions exactly, since Parse hands it to FindOption. Errors about
    // the value therefore show the long form: a lone "-n" is answered with "--tail needs a value".
    const char* option;
} kShortOptions[] = {
    {'n', "--tail"},
    {'o', "--format"},
    {'r', "--lifo"},
};

const char* LongNameOf(char letter) {
    for (const auto& entry : kShortOptions) {
        if (entry.letter == letter) return entry.option;
    }
    return nullptr;
}

// Read in both directions: FindCommand goes from word to command, CommandName from command to
// word.
const struct {
    const char* name;
    Command command;
} kCommands[] = {
    {"info", Command::Info},   {"count", Command::Count}, {"size", Command::Size},
    {"list", Command::List},   {"clear", Command::Clear}, {"follow", Command::Follow},
};

// Matches the whole name, case included; abbreviations are not accepted, so "--time" does not find
// --timeout. Null means unknown.
const OptionDefinition* FindOption(const std::string& name) {
    for (const OptionDefinition& definition : kOptions) {
        if (name == definition.name) return &definition;
    }
    return nullptr;
}

std::optional<Command> FindCommand(const std::string& word) {
    for (const auto& entry : kCommands) {
        if (word == entry.name) return entry.command;
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Decimal digits only, no sign, no blanks, at most max.
bool ReadUnsigned(const std::string& text, unsigned long long max, unsigned long long* value) {
    // ReadNumberSet relies on this: the empty pieces of "5-", "-5" or "1,,2" are refused here.
    if (text.empty()) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned long long>(c - '0');
        // Testing after each digit keeps v within max before the next multiplication, so a long
        // run of digits cannot overflow. With max 4294967295 the largest intermediate value is
        // 42949672959. Leading zeros pass: "007" is 7.
        if (v > max) return false;
    }
    *value = v;
    return true;
}

// An option as typed, its value not yet checked. The definition points into the static table
// kOptions, so it stays valid; the value is empty for an option that takes none.
struct GivenOption {
    const OptionDefinition* definition;
    std::string value;
};

// Leaves topic unset; ParseCommandLine fills it in for every usage error.
CommandLine Usage(std::string error) {
    CommandLine line;
    line.kind = CommandLine::Kind::UsageError;
    line.error = std::move(error);
    return line;
}

// A --domain or --number list: "7", "1,5,9", "10-20,30".
bool ReadNumberSet(const std::string& text, NumberSet* set) {
    // Built aside and moved out at the end, so a list that fails halfway leaves the caller's set
    // as it was.
    NumberSet chosen;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "1,5-7" the first item is "1"; start then moves to 2, no further comma is found, and
        // the rest, "5-7", is the last item.
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The first dash splits the item: "10-20" gives 10 and 20, and "7" becomes the range 7 to
        // 7. "1-2-3" fails because its second part, "2-3", is not a number, and "20-10" because it
        // runs backwards.
        const std::size_t dash = item.find('-');
        unsigned long long low = 0;
        unsigned long long high = 0;
        if (dash == std::string::npos) {
            if (!ReadUnsigned(item, kUlongMax, &low)) return false;
            high = low;
        } else if (!ReadUnsigned(item.substr(0, dash), kUlongMax, &low) ||
                   !ReadUnsigned(item.substr(dash + 1), kUlongMax, &high) || high < low) {
            return false;
        }
        // Ranges stay in the order typed; overlapping or repeated ones are not merged.
        chosen.ranges.push_back({static_cast<ULONG>(low), static_cast<ULONG>(high)});
        if (comma == std::string::npos) break;
        // After a trailing comma, start equals the length of the text. substr allows that and
        // yields an empty item, which the next turn refuses.
        start = comma + 1;
    }
    *set = std::move(chosen);
    return true;
}

// The words of a --type list, each of error, warning, state and none.
bool ReadTypeList(const std::string& text, TypeFilter* filter) {
    // Everything starts switched off, so the list admits just the types it names: "error,warning"
    // leaves state and untyped events out. Naming a type twice changes nothing, and an empty word
    // is refused.
    TypeFilter chosen{false, false, false, false};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string word =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (word == "error") {
            chosen.error = true;
        } else if (word == "warning") {
            chosen.warning = true;
        } else if (word == "state") {
            chosen.state = true;
        } else if (word == "none") {
            chosen.untyped = true;
        } else {
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *filter = chosen;
    return true;
}

// A number within the option's range, or, for --batch, "optimal".
std::string ApplyNumber(const GivenOption& given, Options* options) {
    const OptionDefinition& option = *given.definition;
    const std::string& v = given.value;
    // Only --batch takes a word in place of a number; it is stored as kOptimalBatch and skips the
    // range check.
    const bool batch = option.id == OptionId::Batch;
    if (batch && v == "optimal") {
        options->batch = kOptimalBatch;
        return {};
    }
    unsigned long long n = 0;
    // ReadUnsigned enforces the upper limit, the second test the lower one: "--poll 0" is read as
    // 0 and then refused because the range starts at 1. Nothing is stored on failure.
    if (!ReadUnsigned(v, option.number.high, &n) || n < option.number.low) {
        return std::string(option.name) + " needs a " + option.number.what + " from " +
               std::to_string(option.number.low) + " to " + std::to_string(option.number.high) +
               (batch ? " or \"optimal\"" : "") + ", not " + Quoted(v);
    }
    option.number.store(options, n);
    return {};
}

// Checks one option's value and stores it; an empty result means success.
std::string Apply(const GivenOption& given, TimeUnits now, Options* options) {
    // Numeric options finish here. Their ids are listed in the switch below only for completeness,
    // and one that got there would end at the "unhandled option" text.
    if (given.definition->number.store) return ApplyNumber(given, options);
    const std::string& v = given.value;
    switch (given.definition->id) {
        case OptionId::Timeout:
        case OptionId::Batch:
        case OptionId::After:
        case OptionId::Max:
        case OptionId::Tail:
        case OptionId::For:
        case OptionId::Count:
        case OptionId::Simulate:
        case OptionId::RetryMax:
        case OptionId::Poll:
            break;  // numbers, above
        case OptionId::Fifo:
            options->mode = EventLogRetrievalMode_FIFO;
            return {};
        case OptionId::Lifo:
            options->mode = EventLogRetrievalMode_LIFO;
            return {};
        case OptionId::Type:
            if (!ReadTypeList(v, &options->types)) {
                return "--type needs a comma-separated list of error, warning, state and none, "
                       "not " +
                       Quoted(v);
            }
            return {};
        case OptionId::Format:
            if (v == "text") {
                options->format = OutputFormat::Text;
            } else if (v == "json") {
                options->format = OutputFormat::Json;
            } else if (v == "csv") {
                options->format = OutputFormat::Csv;
            } else {
                return "--format needs text, json or csv, not " + Quoted(v);
            }
            return {};
        case OptionId::All:
            options->allLogs = true;
            return {};
        case OptionId::NoHeader:
            options->header = false;
            return {};
        case OptionId::OutOfProcess:
#ifdef _WIN32
            options->activation = Activation::OutOfProcess;
            return {};
#else
            return "--out-of-process is for Windows; here the component always runs in "
                   "orvlog's process";
#endif
        case OptionId::Local:
            options->localTime = true;
            return {};
        case OptionId::Force:
            options->force = true;
            return {};
        case OptionId::State:
            // An empty name is possible: "--state=" has a value, of length zero, and passes the
            // first pass.
            if (v.empty()) return "--state needs the name of a file";
            options->stateFile = v;
            return {};
        case OptionId::Backup:
            if (v.empty()) return "--backup needs the name of a file";
            options->backupFile = v;
            return {};
        case OptionId::Since:
        case OptionId::Until: {
            // Both bounds are measured against the same now, so relative times in one command line
            // agree with each other.
            TimeUnits bound = 0;
            if (!ParseTimeBound(v, now, &bound)) {
                return std::string(given.definition->name) +
                       " needs a time such as 2024-05-01T08:00:00.5Z (UTC), 2024-05-01T10:00 "
                       "(local time), -2h (s, m, h, d before now), now, today or yesterday, "
                       "not " +
                       Quoted(v);
            }
            (given.definition->id == OptionId::Since ? options->since : options->until) = bound;
            return {};
        }
        case OptionId::Domain:
        case OptionId::Number:
            if (!ReadNumberSet(v, given.definition->id == OptionId::Domain ? &options->domains
                                                                           : &options->numbers)) {
                return std::string(given.definition->name) +
                       " needs a comma-separated list of numbers and ranges from 0 to "
                       "4294967295 (such as 1,5,10-20), not " +
                       Quoted(v);
            }
            return {};
    }
    return "unhandled option " + std::string(given.definition->name);
}

}  // namespace

// Gives the word a user types for the command, for error texts. A command absent from kCommands
// yields "?".
const char* CommandName(Command command) {
    for (const auto& entry : kCommands) {
        if (entry.command == command) return entry.name;
    }
    return "?";
}

namespace {

// Options that make no sense together; the first pair found is the complaint.
std::string Conflicts(const std::vector<OptionId>& seen, const Options& options) {
    // Asks whether an option was typed, which Options alone cannot tell: "--format text" is
    // noticed even if it leaves the format unchanged.
    auto given = [&](OptionId id) {
        for (OptionId s : seen) {
            if (s == id) return true;
        }
        return false;
    };
    // Pairs match in whichever order they were typed. The order of the rows decides which
    // complaint is shown when several apply.
    static const struct {
        OptionId a;
        OptionId b;
        const char* text;
    } kExclusive[] = {
        {OptionId::Fifo, OptionId::Lifo, "--fifo and --lifo exclude each other"},
        {OptionId::Tail, OptionId::After, "--tail and --after exclude each other"},
        {OptionId::Tail, OptionId::State, "--tail and --state exclude each other"},
        {OptionId::Tail, OptionId::Lifo, "--tail lists in time order; it excludes --lifo"},
        {OptionId::After, OptionId::State,
         "--after and --state exclude each other: the state file holds where to start"},
        // A backup holds the one log; the others would be cleared unsaved.
        {OptionId::Backup, OptionId::All, "--backup saves one log; it excludes --all"},
    };
    for (const auto& pair : kExclusive) {
        if (given(pair.a) && given(pair.b)) return pair.text;
    }
    // Looks at the stored mode, so the outcome depends on Apply having handled the options before
    // it.
    if (options.command == Command::List && options.mode == EventLogRetrievalMode_LIFO &&
        given(OptionId::State)) {
        return "--state keeps the place of an oldest-first walk; it excludes --lifo";
    }
    if (given(OptionId::Force) && !given(OptionId::Backup)) {
        return "--force lets --backup replace its file; --backup is missing";
    }
    if (options.command == Command::Clear && given(OptionId::Format) &&
        !given(OptionId::Backup)) {
        return "--format of clear is the format of --backup, which is missing";
    }
    // kOptions lets every command take --format, so the limit on its value for these three has to
    // be kept here.
    const bool figures = options.command == Command::Info || options.command == Command::Count ||
                         options.command == Command::Size;
    if (figures && options.format == OutputFormat::Csv) {
        return std::string(CommandName(options.command)) + " prints text or json, not csv";
    }
    // Equal bounds pass. The message prints the resolved times, so "--since now --until -2h" shows
    // the two moments that were compared.
    if (options.since && options.until && *options.since > *options.until) {
        std::string since, until;
        AppendIsoTimeUtc(&since, *options.since);
        AppendIsoTimeUtc(&until, *options.until);
        return "--since " + since + " is later than --until " + until +
               ": no event can be in between";
    }
    if (!options.header && options.format == OutputFormat::Json) {
        return "--no-header is for text and csv; json has no header";
    }
    if (options.localTime && options.format != OutputFormat::Text) {
        return "--local is for the text format; json and csv always show UTC";
    }
    return {};
}

// Options may stand before, between or after the URL and the command, as in "--max 5 URL list".
// Values are therefore only collected in the loop and judged after it.
CommandLine Parse(const std::vector<std::string>& args, TimeUnits now) {
    std::vector<std::string> words;
    std::vector<GivenOption> given;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    // Once this is set, later options are no longer decoded, and their separate values land in
    // words. By then words serves only to find a topic for --help.
    std::string firstProblem;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a word. After "--" everything does, which lets a word that
        // begins with a dash through.
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        // A problem is kept until --help has had its chance: "orvlog list
        // --bogus --help" still shows the help of list.
        if (!firstProblem.empty()) continue;
        // "-n 5" and "-n5" are "--tail 5".
        std::string name;
        // An optional, so that "--state=" with an empty value differs from "--state", which takes
        // the next argument.
        std::optional<std::string> attached;
        // The size test sends a lone "-" to the other branch, where it is an unknown option.
        // Whatever follows the letter is the value: "-n5" gives "5", but "-n=5" gives "=5", which
        // then fails as a number.
        if (arg.size() >= 2 && arg[1] != '-') {
            const char* longName = LongNameOf(arg[1]);
            if (!longName) {
                firstProblem = "unknown option " + Quoted(arg.substr(0, 2));
                continue;
            }
            name = longName;
            if (arg.size() > 2) attached = arg.substr(2);
        } else {
            const std::size_t equals = arg.find('=');
            // Cuts at the first equals sign, so "--state=a=b" has the value "a=b". Without one,
            // substr takes the whole argument.
            name = arg.substr(0, equals);
            if (equals != std::string::npos) attached = arg.substr(equals + 1);
        }
        const OptionDefinition* definition = FindOption(name);
        if (!definition) {
            firstProblem = "unknown option " + Quoted(name);
            continue;
        }
        GivenOption option{definition, {}};
        if (attached) {
            // Even an empty attached value is refused, so "--fifo=" is an error.
            if (!definition->takesValue) {
                firstProblem = name + " takes no value";
                continue;
            }
            option.value = *attached;
        } else if (definition->takesValue) {
            if (i + 1 >= args.size()) {
                firstProblem = name + " needs a value";
                continue;
            }
            // Takes the next argument whatever it looks like. That is what makes "--since -2h"
            // work, and it also means that in "--format --help" the second word is the value and
            // no help is shown.
            option.value = args[++i];
        }
        given.push_back(std::move(option));
    }

    // --version wins over --help, and both win over a recorded problem and over missing words.
    if (version) {
        CommandLine line;
        line.kind = CommandLine::Kind::Version;
        return line;
    }
    if (help) {
        CommandLine line;
        line.kind = CommandLine::Kind::Help;
        // The first word that names a command becomes the topic: "list --help" shows the help of
        // list. With no such word the topic stays empty and the general usage is shown.
        for (const std::string& word : words) {
            if (const auto command = FindCommand(word)) {
                line.topic = *command;
                break;
            }
        }
        return line;
    }
    if (!firstProblem.empty()) return Usage(firstProblem);

    if (words.empty()) return Usage("missing the log URL and the command");
    // A single word is either a command without its URL or something taken for the URL, and the
    // message says which half is missing.
    if (words.size() == 1) {
        if (FindCommand(words[0])) return Usage("missing the log URL before " + Quoted(words[0]));
        return Usage("missing the command after " + Quoted(words[0]));
    }
    if (words.size() > 2) return Usage("unexpected argument " + Quoted(words[2]));
    const auto command = FindCommand(words[1]);
    // Catches the swapped order: "list URL" is answered with the corrected line. If both words are
    // command names, as in "list count", this does not apply and "list" is taken as the URL.
    if (!command && FindCommand(words[0])) {
        return Usage("the log URL comes before the command: orvlog " + words[1] + " " + words[0]);
    }
    if (!command) return Usage("unknown command " + Quoted(words[1]));

    CommandLine line;
    line.kind = CommandLine::Kind::Run;
    line.options.url = words[0];
    line.options.command = *command;
    std::vector<OptionId> seen;
    // Options are handled in the order typed, so of several bad ones the leftmost is reported.
    for (const GivenOption& option : given) {
        // The mask of --max holds only the bit of List, so with count the & gives 0 and the option
        // is refused before its value is looked at.
        if (!(option.definition->commands & Bit(*command))) {
            return Usage(std::string(option.definition->name) + " is not an option of " +
                         CommandName(*command));
        }
        // A repeat is refused even with the same value, and also across spellings, as in "-n 5
        // --tail 5".
        for (OptionId id : seen) {
            if (id == option.definition->id) {
                return Usage(std::string(option.definition->name) + " is given twice");
            }
        }
        seen.push_back(option.definition->id);
        // At this point a conflict ends parsing only when the current option is --fifo or --lifo;
        // others wait until all values have been checked. So "--fifo --lifo --type bogus"
        // complains about the pair, not about the type.
        if (std::string conflict = Conflicts(seen, line.options); !conflict.empty() &&
            (option.definition->id == OptionId::Lifo || option.definition->id == OptionId::Fifo)) {
            return Usage(std::move(conflict));
        }
        std::string problem = Apply(option, now, &line.options);
        if (!problem.empty()) return Usage(std::move(problem));
    }
    // Runs again with every value stored, which the rules that compare values need: --since and
    // --until can be compared only once both have been applied.
    if (std::string conflict = Conflicts(seen, line.options); !conflict.empty()) {
        return Usage(std::move(conflict));
    }
    return line;
}

}  // namespace

// Reads the clock once and passes it on; the overload with now gives the same result for the same
// arguments and time.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    return ParseCommandLine(args, CurrentUnits());
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, TimeUnits now) {
    CommandLine line = Parse(args, now);
    if (line.kind == CommandLine::Kind::UsageError) {
        // Searches the raw arguments, since Parse may have stopped before it recognised a command.
        // The first argument equal to a command name is taken, wherever it stands, so "URL list
        // --bogus" gets the help of list below the error.
        for (const std::string& arg : args) {
            if (const auto command = FindCommand(arg)) {
                line.topic = *command;
                break;
            }
        }
    }
    return line;
}

}  // namespace orvlog
