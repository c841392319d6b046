// orvlog's command line: what the user asked for, read and checked before
// anything talks to the component, so that a typing mistake costs nothing.
#pragma once

#include "OrvEventLog.h"
#include "tools/orvlog/format/OrvlogFormat.h"
#include "tools/orvlog/system/OrvlogTime.h"

#include <optional>
#include <string>
#include <vector>

namespace orvlog {

enum class Command { Info, Count, Size, List, Clear, Follow };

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

// The values of a --domain or --number list: single numbers and ranges.
// Empty: every value.
struct NumberSet {
    struct Range {
        ULONG low;
        ULONG high;
    };
    std::vector<Range> ranges;

    bool Contains(ULONG value) const;
    bool Everything() const { return ranges.empty(); }
};

// Long enough for a slow controller, short enough that a dead one is noticed.
constexpr ULONG kDefaultTimeoutMs = 10000;
// The noOfElts value that lets the controller choose the batch size.
constexpr LONG kOptimalBatch = -1;
// follow: the longest wait between two attempts after a failure, and how
// often it reads without being told of new events.
constexpr ULONG kDefaultRetryMaxSeconds = 30;
constexpr ULONG kDefaultPollSeconds = 5;

// Where the component runs: in orvlog's process when it can (and, in a
// 64-bit orvlog, in the system's DLL surrogate when it cannot), or out of
// process only.
enum class Activation { InProcessFirst, OutOfProcess };

struct Options {
    std::string url;
    Command command = Command::Info;
    ULONG timeoutMs = kDefaultTimeoutMs;
    Activation activation = Activation::InProcessFirst;  // --out-of-process
    // list and follow
    OrvEventLogRetrievalMode mode = EventLogRetrievalMode_FIFO;
    LONG batch = kOptimalBatch;
    std::optional<ULONG> after;
    TypeFilter types;
    std::optional<TimeUnits> since;  // events stamped at or after it
    std::optional<TimeUnits> until;  // events stamped at or before it
    NumberSet domains;
    NumberSet numbers;
    OutputFormat format = OutputFormat::Text;
    bool header = true;        // --no-header: false
    bool localTime = false;    // --local
    std::optional<std::string> stateFile;
    std::optional<ULONG> tail;  // the newest N events first
    // list
    std::optional<ULONG> max;
    // clear
    bool allLogs = false;
    std::optional<std::string> backupFile;
    bool force = false;  // --backup may replace an existing file
    // follow
    std::optional<ULONG> forSeconds;
    std::optional<ULONG> count;
    ULONG retryMaxSeconds = kDefaultRetryMaxSeconds;
    ULONG pollSeconds = kDefaultPollSeconds;
    // Events a second that the controller simulator is asked to post while
    // follow runs: for demonstrations, when the simulator is the
    // connection component.
    std::optional<ULONG> simulateRate;
};

struct CommandLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind kind = Kind::UsageError;
    Options options;                 // Run
    // Help: the command asked about; UsageError: the command named, whose
    // usage then is the one to show.
    std::optional<Command> topic;
    std::string error;               // UsageError: what is wrong, one line
};

// args are the words after the program name, UTF-8. Relative times
// ("--since -2h") count back from now.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
CommandLine ParseCommandLine(const std::vector<std::string>& args, TimeUnits now);

// "info", "list", ...
const char* CommandName(Command command);

// The general usage, and the --help text of one command.
std::string UsageText();
// "orvlog 1.0.0.1\n", for --version.
std::string VersionText();
std::string CommandHelpText(Command command);

}  // namespace orvlog
