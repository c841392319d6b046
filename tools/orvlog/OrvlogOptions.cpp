/*
 * Turns the program's arguments into a CommandLine that says run, help or usage error. Parse first
 * sorts the arguments into plain words and options, looking the options up in kOptions, and then
 * decides in a fixed order: help, the first problem met, the two plain words, and last each option
 * against the command. Apply checks one option's value and stores it in Options. ParseCommandLine
 * adds the help topic to a usage error. Errors travel as text, and the first one found ends the
 * work.
 */
#include "tools/orvlog/OrvlogOptions.h"

namespace orvlog {

namespace {

// Gives each command the bit at its enumerator's value, so a set of commands is one unsigned,
// tested with &. The enumerators must stay below the number of bits in unsigned.
constexpr unsigned Bit(Command c) { return 1u << static_cast<unsigned>(c); }
// A new command has to be added here by hand, or --timeout is refused for it.
constexpr unsigned kEveryCommand = Bit(Command::Info) | Bit(Command::Count) | Bit(Command::Size) |
                                   Bit(Command::List) | Bit(Command::Clear) | Bit(Command::Follow);
constexpr unsigned kReaders = Bit(Command::List) | Bit(Command::Follow);

enum class OptionId {
    Timeout, Fifo, Lifo, Batch, After, Max, Type, Format, All, For, Count, Simulate
};

// One row of the option table. takesValue decides whether Parse uses up the following argument, so
// a wrong entry would shift the meaning of the arguments after it.
struct OptionDefinition {
    const char* name;
    OptionId id;
    bool takesValue;
    unsigned commands;  // the commands that accept it
};

// A new option needs a row here and a case in Apply; with the row alone, Apply reports it as
// unhandled.
const OptionDefinition kOptions[] = {
    {"--timeout", OptionId::Timeout, true, kEveryCommand},
    {"--fifo", OptionId::Fifo, false, Bit(Command::List)},
    {"--lifo", OptionId::Lifo, false, Bit(Command::List)},
    {"--batch", OptionId::Batch, true, kReaders},
    {"--after", OptionId::After, true, kReaders},
    {"--max", OptionId::Max, true, Bit(Command::List)},
    {"--type", OptionId::Type, true, kReaders},
    {"--format", OptionId::Format, true, kReaders},
    {"--all", OptionId::All, false, Bit(Command::Clear)},
    {"--for", OptionId::For, true, Bit(Command::Follow)},
    {"--count", OptionId::Count, true, Bit(Command::Follow)},
    {"--simulate", OptionId::Simulate, true, Bit(Command::Follow)},
};

// Read in both directions: FindCommand goes from word to command, CommandName from command to
// word.
const struct {
    const char* name;
    Command command;
} kCommands[] = {
    {"info", Command::Info},   {"count", Command::Count}, {"size", Command::Size},
    {"list", Command::List},   {"clear", Command::Clear}, {"follow", Command::Follow},
};

// Matches the whole name, case included; abbreviations are unknown options. The result points into
// the static table, so a GivenOption can keep it.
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
    // Without this test an empty text would pass as 0.
    if (text.empty()) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned long long>(c - '0');
        // Testing after each digit also prevents overflow: v is at most max before the next step,
        // and with the largest limit used here, 4294967295, ten times that still fits. With max
        // 1000, "1001" fails at its last digit, when 100 * 10 + 1 exceeds the limit. Leading zeros
        // are accepted, so "007" is 7.
        if (v > max) return false;
    }
    *value = v;
    return true;
}

// An option as it was met, its value still unchecked: whether it suits the command is known after
// all arguments have been read.
struct GivenOption {
    const OptionDefinition* definition;
    std::string value;
};

CommandLine Usage(std::string error) {
    CommandLine line;
    line.kind = CommandLine::Kind::UsageError;
    line.error = std::move(error);
    return line;
}

// The words of a --type list, each of error, warning and state.
bool ReadTypeList(const std::string& text, TypeFilter* filter) {
    // Starts with nothing chosen, and no word sets untyped, so once --type is given, records
    // without a known type no longer pass. Repeating a word changes nothing.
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
        } else {
            // An empty word ends here too, which rejects "", "error," and "error,,state". The
            // caller's filter is left as it was.
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *filter = chosen;
    return true;
}

// Checks one option's value and stores it; an empty result means success.
std::string Apply(const GivenOption& given, Options* options) {
    const std::string& v = given.value;
    unsigned long long n = 0;
    switch (given.definition->id) {
        case OptionId::Timeout:
            // The upper limit is the largest ULONG, so the cast below loses nothing; the other
            // options stored as ULONG rely on their limits in the same way.
            if (!ReadUnsigned(v, 4294967295ull, &n) || n == 0) {
                return "--timeout needs a number of milliseconds from 1 to 4294967295, not " +
                       Quoted(v);
            }
            options->timeoutMs = static_cast<ULONG>(n);
            return {};
        case OptionId::Fifo:
            options->mode = EventLogRetrievalMode_FIFO;
            return {};
        case OptionId::Lifo:
            options->mode = EventLogRetrievalMode_LIFO;
            return {};
        case OptionId::Batch:
            if (v == "optimal") {
                options->batch = kOptimalBatch;
            } else if (ReadUnsigned(v, 2147483647ull, &n) && n > 0) {
                options->batch = static_cast<LONG>(n);
            } else {
                return "--batch needs a number from 1 to 2147483647 or \"optimal\", not " +
                       Quoted(v);
            }
            return {};
        case OptionId::After:
            // Zero is allowed here, unlike in the other numeric options: a FIFO listing after 0
            // starts at the oldest event, and a LIFO listing after 0 is empty.
            if (!ReadUnsigned(v, 4294967295ull, &n)) {
                return "--after needs a sequence number from 0 to 4294967295, not " + Quoted(v);
            }
            options->after = static_cast<ULONG>(n);
            return {};
        case OptionId::Max:
            if (!ReadUnsigned(v, 4294967295ull, &n) || n == 0) {
                return "--max needs a number from 1 to 4294967295, not " + Quoted(v);
            }
            options->max = static_cast<ULONG>(n);
            return {};
        case OptionId::Type:
            if (!ReadTypeList(v, &options->types)) {
                return "--type needs a comma-separated list of error, warning and state, not " +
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
        case OptionId::For:
            if (!ReadUnsigned(v, 4294967295ull, &n) || n == 0) {
                return "--for needs a number of seconds from 1 to 4294967295, not " + Quoted(v);
            }
            options->forSeconds = static_cast<ULONG>(n);
            return {};
        case OptionId::Count:
            if (!ReadUnsigned(v, 4294967295ull, &n) || n == 0) {
                return "--count needs a number from 1 to 4294967295, not " + Quoted(v);
            }
            options->count = static_cast<ULONG>(n);
            return {};
        case OptionId::Simulate:
            if (!ReadUnsigned(v, 1000ull, &n) || n == 0) {
                return "--simulate needs a number of events a second from 1 to 1000, not " +
                       Quoted(v);
            }
            options->simulateRate = static_cast<ULONG>(n);
            return {};
    }
    // Reached when an id has no case above; the text comes out as a usage error.
    return "unhandled option " + std::string(given.definition->name);
}

}  // namespace

// Any value other than the three named types counts as untyped, in line with TypeName, which calls
// it "none".
bool TypeFilter::Passes(OrvElogType type) const {
    switch (type) {
        case ElogError: return error;
        case ElogWarning: return warning;
        case ElogStateChange: return state;
        default: return untyped;
    }
}

const char* CommandName(Command command) {
    for (const auto& entry : kCommands) {
        if (entry.command == command) return entry.name;
    }
    return "?";
}

namespace {

// Works in two passes, because an option may stand before the command that decides whether it is
// allowed. The loop just collects; the checks that need the command come after it.
CommandLine Parse(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::vector<GivenOption> given;
    bool help = false;
    std::string firstProblem;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a plain word, while a lone "-" goes on as an option and is
        // reported as unknown.
        if (arg.empty() || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        // A problem is kept until --help has had its chance: "orvlog list
        // --bogus --help" still shows the help of list.
        if (!firstProblem.empty()) continue;
        const std::size_t equals = arg.find('=');
        // Without "=" the position is npos and substr returns the whole argument; "--batch=10"
        // gives the name "--batch".
        const std::string name = arg.substr(0, equals);
        const OptionDefinition* definition = FindOption(name);
        if (!definition) {
            firstProblem = "unknown option " + Quoted(name);
            continue;
        }
        GivenOption option{definition, {}};
        if (equals != std::string::npos) {
            if (!definition->takesValue) {
                firstProblem = name + " takes no value";
                continue;
            }
            // "--after=" leaves an empty value, which Apply refuses for each option that takes
            // one.
            option.value = arg.substr(equals + 1);
        } else if (definition->takesValue) {
            if (i + 1 >= args.size()) {
                firstProblem = name + " needs a value";
                continue;
            }
            // Takes the next argument whatever it looks like and skips it in the loop. "--after
            // -5" therefore fails on its value in Apply, and in "--batch --help" the second word
            // is the value and not a request for help.
            option.value = args[++i];
        }
        given.push_back(std::move(option));
    }

    if (help) {
        CommandLine line;
        line.kind = CommandLine::Kind::Help;
        // The first word that names a command becomes the topic, so a log URL in front of it is
        // passed over. Without such a word the topic stays unset.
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
    if (words.size() == 1) {
        // A single word is judged by whether it names a command: "list" alone lacks the URL,
        // "/c1/EVENTLOGS/1" alone lacks the command.
        if (FindCommand(words[0])) return Usage("missing the log URL before " + Quoted(words[0]));
        return Usage("missing the command after " + Quoted(words[0]));
    }
    if (words.size() > 2) return Usage("unexpected argument " + Quoted(words[2]));
    const auto command = FindCommand(words[1]);
    if (!command) return Usage("unknown command " + Quoted(words[1]));

    CommandLine line;
    line.kind = CommandLine::Kind::Run;
    line.options.url = words[0];
    line.options.command = *command;
    std::vector<OptionId> seen;
    for (const GivenOption& option : given) {
        // Comes before the checks for repeats and values, so "--max x" with follow is reported as
        // not an option of follow, not as a bad number.
        if (!(option.definition->commands & Bit(*command))) {
            return Usage(std::string(option.definition->name) + " is not an option of " +
                         CommandName(*command));
        }
        for (OptionId id : seen) {
            if (id == option.definition->id) {
                return Usage(std::string(option.definition->name) + " is given twice");
            }
            // Both options write options.mode, so without this test the later one would silently
            // win.
            const bool modes = (id == OptionId::Fifo && option.definition->id == OptionId::Lifo) ||
                               (id == OptionId::Lifo && option.definition->id == OptionId::Fifo);
            if (modes) return Usage("--fifo and --lifo exclude each other");
        }
        seen.push_back(option.definition->id);
        // Values are applied in the order given, and the first bad one discards the line built so
        // far.
        std::string problem = Apply(option, &line.options);
        if (!problem.empty()) return Usage(std::move(problem));
    }
    return line;
}

}  // namespace

// Parse returns a usage error without a topic, so the raw arguments are searched again for the
// first one that names a command. "--bogus list" thus gets the topic list, although parsing failed
// at the option.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line = Parse(args);
    if (line.kind == CommandLine::Kind::UsageError) {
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
