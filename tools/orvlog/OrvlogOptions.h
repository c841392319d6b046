// orvlog's command line: what the user asked for, read and checked before
// anything talks to the component, so that a typing mistake costs nothing.
#pragma once

#include "OrvEventLog.h"

#include <optional>
#include <string>
#include <vector>

namespace orvlog {

enum class Command { Info, Count, Size, List, Clear, Follow };

enum class OutputFormat { Text, Json, Csv };

// The client-side type filter of list and follow. Without --type every
// event passes, also one whose type the controller did not name.
struct TypeFilter {
    bool error = true;
    bool warning = true;
    bool state = true;
    bool untyped = true;

    bool Passes(OrvElogType type) const;
    bool PassesAll() const { return error && warning && state && untyped; }
};

// Long enough for a slow controller, short enough that a dead one is noticed.
constexpr ULONG kDefaultTimeoutMs = 10000;
// The noOfElts value that lets the controller choose the batch size.
constexpr LONG kOptimalBatch = -1;

struct Options {
    std::string url;
    Command command = Command::Info;
    ULONG timeoutMs = kDefaultTimeoutMs;
    // list and follow
    OrvEventLogRetrievalMode mode = EventLogRetrievalMode_FIFO;
    LONG batch = kOptimalBatch;
    std::optional<ULONG> after;
    TypeFilter types;
    OutputFormat format = OutputFormat::Text;
    // list
    std::optional<ULONG> max;
    // clear
    bool allLogs = false;
    // follow
    std::optional<ULONG> forSeconds;
    std::optional<ULONG> count;
    // Events a second that the controller simulator is asked to post while
    // follow runs: for demonstrations, when the simulator is the
    // connection component.
    std::optional<ULONG> simulateRate;
};

struct CommandLine {
    enum class Kind { Run, Help, UsageError };
    Kind kind = Kind::UsageError;
    Options options;                 // Run
    // Help: the command asked about; UsageError: the command named, whose
    // usage then is the one to show.
    std::optional<Command> topic;
    std::string error;               // UsageError: what is wrong, one line
};

// args are the words after the program name, UTF-8.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "info", "list", ...
const char* CommandName(Command command);

// The general usage, and the --help text of one command.
std::string UsageText();
std::string CommandHelpText(Command command);

}  // namespace orvlog
