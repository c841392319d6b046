// The command line: what each form means, the exact complaint about each
// mistake, and help texts that cover every option the parser accepts.
#include "tools/orvlog/cli/OrvlogOptions.h"

#include <gtest/gtest.h>

using namespace orvlog;

namespace {

// Feeds argument lists to ParseCommandLine and checks the CommandLine that comes back. Its kind
// tells whether to run, to show help or to report a usage error; options count for a run, error
// for a usage error, and topic names the command whose help belongs to the answer. The first tests
// cover accepted forms, the large table covers refused ones with their full text, and the later
// tests tie the help texts to what the parser accepts. An option added to the parser has to be
// added to the tables here as well.
const char kUrl[] = "/c1/EVENTLOGS/1";

// Gives a failing row a readable name in the trace; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

TEST(Options, DefaultsOfAPlainCommand) {
    const CommandLine line = ParseCommandLine({kUrl, "info"});
    // ASSERT stops here when parsing failed, since checks of the options would then only bury the
    // parser's own complaint.
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(kUrl, line.options.url);
    EXPECT_EQ(Command::Info, line.options.command);
    EXPECT_EQ(10000u, line.options.timeoutMs);
    EXPECT_EQ(EventLogRetrievalMode_FIFO, line.options.mode);
    EXPECT_EQ(kOptimalBatch, line.options.batch);
    // Options without a default stay unset instead of holding 0, because 0 can be a value the user
    // gave, as with --after 0.
    EXPECT_FALSE(line.options.after);
    EXPECT_FALSE(line.options.max);
    EXPECT_TRUE(line.options.types.PassesAll());
    EXPECT_EQ(OutputFormat::Text, line.options.format);
    EXPECT_FALSE(line.options.allLogs);
    EXPECT_FALSE(line.options.forSeconds);
    EXPECT_FALSE(line.options.count);
    EXPECT_FALSE(line.options.simulateRate);
}

// Takes the option values in both spellings, "--max=3" and "--max 3". The value of --after is the
// largest that 32 bits hold, so a parser that went through a signed type would fail here.
TEST(Options, EveryOptionOfList) {
    const CommandLine line =
        ParseCommandLine({kUrl, "list", "--lifo", "--batch", "5", "--after", "4294967295",
                          "--max=3", "--type", "error,state", "--format", "json", "--timeout",
                          "250"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    const Options& o = line.options;
    EXPECT_EQ(Command::List, o.command);
    EXPECT_EQ(EventLogRetrievalMode_LIFO, o.mode);
    EXPECT_EQ(5, o.batch);
    // The fallback of value_or differs from the expected number, so an option that was not stored
    // fails the check as well.
    EXPECT_EQ(4294967295u, o.after.value_or(0));
    EXPECT_EQ(3u, o.max.value_or(0));
    EXPECT_TRUE(o.types.error);
    // Naming some types in --type switches the others off, although without the option all of them
    // pass.
    EXPECT_FALSE(o.types.warning);
    EXPECT_TRUE(o.types.state);
    EXPECT_FALSE(o.types.untyped);
    EXPECT_EQ(OutputFormat::Json, o.format);
    EXPECT_EQ(250u, o.timeoutMs);
}

TEST(Options, OptionsOfFollowAndClear) {
    CommandLine line =
        ParseCommandLine({"--for", "3", kUrl, "follow", "--count", "2", "--batch=optimal",
                          "--after", "0", "--format", "csv", "--simulate", "1000"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(Command::Follow, line.options.command);
    EXPECT_EQ(3u, line.options.forSeconds.value_or(0));
    EXPECT_EQ(2u, line.options.count.value_or(0));
    EXPECT_EQ(kOptimalBatch, line.options.batch);
    // The fallback is 99 because 0 is the value under test; with a fallback of 0 an unset option
    // would pass unnoticed.
    EXPECT_EQ(0u, line.options.after.value_or(99));
    EXPECT_EQ(OutputFormat::Csv, line.options.format);
    EXPECT_EQ(1000u, line.options.simulateRate.value_or(0));

    line = ParseCommandLine({kUrl, "clear", "--all"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(Command::Clear, line.options.command);
    EXPECT_TRUE(line.options.allLogs);
}

// The complaint lists each accepted form of a time and quotes the refused value, so the rows below
// need to give only option and value.
std::string TimeError(const std::string& option, const std::string& value) {
    return option + " needs a time such as 2024-05-01T08:00:00.5Z (UTC), 2024-05-01T10:00 (local "
                    "time), -2h (s, m, h, d before now), now, today or yesterday, not \"" +
           value + "\"";
}

// Shared by --domain and --number, whose lists follow the same rules: a range must not run
// backwards (5-3), and an empty item (1,,2) is refused.
std::string ListError(const std::string& option, const std::string& value) {
    return option + " needs a comma-separated list of numbers and ranges from 0 to 4294967295 "
                    "(such as 1,5,10-20), not \"" + value + "\"";
}

// A number must fill the whole value and lie in range: " 5", "1.5" and "x" are refused, as is one
// more than the limit. That limit is 2147483647 for --batch, the largest signed 32-bit number, and
// 4294967295 for counts and sequence numbers. Zero is a valid --after but not a valid --max or
// --tail, where it would ask for nothing.
TEST(Options, UsageErrorsSayExactlyWhatIsWrong) {
    const struct {
        // The word after an option that needs a value is its value even when it starts with a
        // dash, so "--batch -1" is a bad number and not an unknown option. A value that is missing
        // and one that is empty are different mistakes: "--batch" at the end "needs a value",
        // while "--type=" is told which types there are.
        std::vector<std::string> args;
        // Some rows combine options that are valid one by one. The message then gives the reason
        // for the conflict where there is one to give: --state already holds where to start, so
        // --after cannot be given too, and --since must not be later than --until.
        std::string error;
    } cases[] = {
        {{}, "missing the log URL and the command"},
        {{"list"}, "missing the log URL before \"list\""},
        {{kUrl}, "missing the command after \"/c1/EVENTLOGS/1\""},
        {{kUrl, "bogus"}, "unknown command \"bogus\""},
        {{kUrl, "list", "extra"}, "unexpected argument \"extra\""},
        {{kUrl, "list", "--bogus"}, "unknown option \"--bogus\""},
        {{kUrl, "list", "-x"}, "unknown option \"-x\""},
        {{kUrl, "info", "--lifo"}, "--lifo is not an option of info"},
        {{kUrl, "clear", "--type", "error"}, "--type is not an option of clear"},
        {{kUrl, "follow", "--max", "3"}, "--max is not an option of follow"},
        {{kUrl, "list", "--all"}, "--all is not an option of list"},
        {{kUrl, "list", "--lifo", "--fifo"}, "--fifo and --lifo exclude each other"},
        {{kUrl, "list", "--max", "1", "--max", "2"}, "--max is given twice"},
        {{kUrl, "list", "--batch"}, "--batch needs a value"},
        {{kUrl, "list", "--lifo=1"}, "--lifo takes no value"},
        {{kUrl, "list", "--batch", "0"},
         "--batch needs a number from 1 to 2147483647 or \"optimal\", not \"0\""},
        {{kUrl, "list", "--batch", "-1"},
         "--batch needs a number from 1 to 2147483647 or \"optimal\", not \"-1\""},
        {{kUrl, "list", "--batch", "2147483648"},
         "--batch needs a number from 1 to 2147483647 or \"optimal\", not \"2147483648\""},
        {{kUrl, "list", "--after", "4294967296"},
         "--after needs a sequence number from 0 to 4294967295, not \"4294967296\""},
        {{kUrl, "list", "--after", " 5"},
         "--after needs a sequence number from 0 to 4294967295, not \" 5\""},
        {{kUrl, "list", "--max", "0"}, "--max needs a number from 1 to 4294967295, not \"0\""},
        {{kUrl, "count", "--timeout", "0"},
         "--timeout needs a number of milliseconds from 1 to 4294967295, not \"0\""},
        {{kUrl, "count", "--timeout", "1.5"},
         "--timeout needs a number of milliseconds from 1 to 4294967295, not \"1.5\""},
        {{kUrl, "list", "--type", "error,bogus"},
         "--type needs a comma-separated list of error, warning, state and none, not \"error,bogus\""},
        {{kUrl, "list", "--type", "error,"},
         "--type needs a comma-separated list of error, warning, state and none, not \"error,\""},
        {{kUrl, "list", "--type="},
         "--type needs a comma-separated list of error, warning, state and none, not \"\""},
        {{kUrl, "list", "--format", "xml"}, "--format needs text, json or csv, not \"xml\""},
        {{kUrl, "follow", "--for", "0"},
         "--for needs a number of seconds from 1 to 4294967295, not \"0\""},
        {{kUrl, "follow", "--count", "x"}, "--count needs a number from 1 to 4294967295, not \"x\""},
        {{kUrl, "follow", "--simulate", "1001"},
         "--simulate needs a number of events a second from 1 to 1000, not \"1001\""},
        {{kUrl, "list", "--simulate", "5"}, "--simulate is not an option of list"},
        {{kUrl, "list", "--tail", "0"}, "--tail needs a number from 1 to 4294967295, not \"0\""},
        {{kUrl, "follow", "--tail", "x"}, "--tail needs a number from 1 to 4294967295, not \"x\""},
        {{kUrl, "list", "--tail", "5", "--after", "3"}, "--tail and --after exclude each other"},
        {{kUrl, "list", "--tail", "5", "--lifo"}, "--tail lists in time order; it excludes --lifo"},
        {{kUrl, "follow", "--tail", "5", "--state", "s"}, "--tail and --state exclude each other"},
        {{kUrl, "list", "--state", "s", "--after", "3"},
         "--after and --state exclude each other: the state file holds where to start"},
        {{kUrl, "list", "--state", "s", "--lifo"},
         "--state keeps the place of an oldest-first walk; it excludes --lifo"},
        {{kUrl, "list", "--state"}, "--state needs a value"},
        {{kUrl, "count", "--state", "s"}, "--state is not an option of count"},
        {{kUrl, "list", "--since", "tomorrow"}, TimeError("--since", "tomorrow")},
        {{kUrl, "list", "--since", "2024-05-02T00:00:00Z", "--until", "2024-05-01T00:00:00.5Z"},
         "--since 2024-05-02T00:00:00Z is later than --until 2024-05-01T00:00:00.5Z: no event "
         "can be in between"},
        {{kUrl, "list", "--since", "2024-13-01"}, TimeError("--since", "2024-13-01")},
        {{kUrl, "list", "--since", "-5x"}, TimeError("--since", "-5x")},
        {{kUrl, "follow", "--until", "2024-05-01T25:00"},
         TimeError("--until", "2024-05-01T25:00")},
        {{kUrl, "list", "--until", "2024-05-01T10:00+1"}, TimeError("--until", "2024-05-01T10:00+1")},
        {{kUrl, "list", "--domain", "5-3"}, ListError("--domain", "5-3")},
        {{kUrl, "list", "--domain", "a"}, ListError("--domain", "a")},
        {{kUrl, "list", "--number", "1,,2"}, ListError("--number", "1,,2")},
        {{kUrl, "follow", "--number", "4294967296"}, ListError("--number", "4294967296")},
        {{kUrl, "list", "--local=1"}, "--local takes no value"},
        {{kUrl, "list", "--no-header=x"}, "--no-header takes no value"},
        {{kUrl, "list", "--format", "json", "--no-header"},
         "--no-header is for text and csv; json has no header"},
        {{kUrl, "follow", "--retry-max", "0"},
         "--retry-max needs a number of seconds from 1 to 86400, not \"0\""},
        {{kUrl, "follow", "--retry-max", "1.5"},
         "--retry-max needs a number of seconds from 1 to 86400, not \"1.5\""},
        {{kUrl, "follow", "--poll", "86401"},
         "--poll needs a number of seconds from 1 to 86400, not \"86401\""},
        {{kUrl, "list", "--poll", "5"}, "--poll is not an option of list"},
        {{kUrl, "clear", "--backup"}, "--backup needs a value"},
        {{kUrl, "list", "--backup", "b"}, "--backup is not an option of list"},
        {{kUrl, "clear", "--backup", "b", "--all"}, "--backup saves one log; it excludes --all"},
        {{kUrl, "clear", "--force"}, "--force lets --backup replace its file; --backup is missing"},
        {{kUrl, "clear", "--format", "csv"},
         "--format of clear is the format of --backup, which is missing"},
    };
    for (const auto& c : cases) {
        // Rows have no names, so the trace shows the command line that failed.
        SCOPED_TRACE(Joined(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(CommandLine::Kind::UsageError, line.kind);
        EXPECT_EQ(c.error, line.error);
    }
}

// The topic is set once the command has been recognized, even if an option after it is wrong. For
// an unknown command it stays empty, as there is no command whose usage would help.
TEST(Options, AUsageErrorNamesTheCommandWhoseUsageToShow) {
    // The fallback is a different command, so a missing topic fails the check.
    EXPECT_EQ(Command::List, ParseCommandLine({kUrl, "list", "--bogus"}).topic.value_or(Command::Info));
    EXPECT_FALSE(ParseCommandLine({kUrl, "bogus"}).topic);
}

// Help is given even if the rest of the line is wrong or incomplete: no URL is needed, and neither
// "--bogus" nor "--all=3" turns it into a usage error. The topic is the command on the line,
// whether it stands before or after --help.
TEST(Options, HelpWinsOverEverythingElse) {
    static const struct {
        std::vector<std::string> args;
        std::optional<Command> topic;
    } cases[] = {
        {{"--help"}, std::nullopt},
        {{"-h"}, std::nullopt},
        {{"list", "--help"}, Command::List},
        {{kUrl, "follow", "-h"}, Command::Follow},
        {{kUrl, "list", "--bogus", "--help"}, Command::List},
        {{"--help", "clear", "--all=3"}, Command::Clear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(CommandLine::Kind::Help, line.kind);
        EXPECT_EQ(c.topic, line.topic);
    }
}

// Each command's help mentions every option that the parser lets it take,
// and no option that the parser refuses for it.
TEST(Options, HelpOfEachCommandListsExactlyItsOptions) {
    // Only the options in this list are checked, against each of the commands below. One that is
    // missing here can be absent from the help, or wrongly present in it, without a failure.
    static const char* const kOptions[] = {"--timeout", "--fifo", "--lifo", "--batch",
                                           "--after",   "--max",  "--type", "--format",
                                           "--all",     "--for",  "--count", "--simulate",
                                           "--no-header", "--local", "--state", "--tail",
                                           "--since", "--until", "--domain", "--number",
                                           "--backup", "--retry-max", "--poll", "--force"};
    static const Command kCommands[] = {Command::Info, Command::Count, Command::Size,
                                        Command::List, Command::Clear, Command::Follow};
    for (Command command : kCommands) {
        const std::string help = CommandHelpText(command);
        // Position 0 means that the help has to begin with the usage line, not merely contain it.
        EXPECT_EQ(0u, help.find(std::string("usage: orvlog URL ") + CommandName(command)));
        for (const char* option : kOptions) {
            SCOPED_TRACE(std::string(CommandName(command)) + " " + option);
            // As a flag and with a value: one of the two reaches the check
            // of the option against the command.
            bool refused = false;
            // For "info --lifo" the flag alone is enough to be refused. An option such as --max
            // may first be told that it needs a value, which says nothing about the command, so it
            // is tried with "1" too.
            for (const CommandLine& line :
                 {ParseCommandLine({kUrl, CommandName(command), option}),
                  ParseCommandLine({kUrl, CommandName(command), option, "1"})}) {
                // Only this wording counts as a refusal. Other errors are expected here, for
                // example when "1" is no valid value or --force lacks its --backup, and they still
                // mean that the command takes the option.
                refused = refused || line.error.find("is not an option of") != std::string::npos;
            }
            // The blank after the name keeps "--for" from being found in "--format" or "--force".
            // The help texts therefore need a blank after each option, not a comma or a line end.
            EXPECT_EQ(!refused, help.find(std::string(option) + " ") != std::string::npos);
        }
        // --help is checked apart from the list because it belongs to every command.
        EXPECT_NE(std::string::npos, help.find("--help"));
    }
    const std::string usage = UsageText();
    for (Command command : kCommands) {
        // The two blanks before the name and the one after it find the command's own entry rather
        // than the same word inside a sentence or an option such as "--count".
        EXPECT_NE(std::string::npos, usage.find(std::string("  ") + CommandName(command) + " "));
    }
}

TEST(Options, TypeFilter) {
    // A filter that nobody has set passes all types, which is what a command without --type relies
    // on.
    const TypeFilter all;
    TypeFilter errorsOnly{true, false, false, false};
    // ElogNoType and ElogTypeAll are tried as types of an event too: a filter for errors lets
    // neither of them through.
    static const OrvElogType kTypes[] = {ElogError, ElogWarning, ElogStateChange, ElogNoType,
                                         ElogTypeAll};
    for (OrvElogType type : kTypes) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(all.Passes(type));
        EXPECT_EQ(type == ElogError, errorsOnly.Passes(type));
    }
    EXPECT_TRUE(all.PassesAll());
    EXPECT_FALSE(errorsOnly.PassesAll());
}

}  // namespace
