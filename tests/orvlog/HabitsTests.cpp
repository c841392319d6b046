// What users of other log tools type: --version, -- to end the options,
// the short names -n, -o, -r and -h, and json from info, count and size.
#include "CommandTestSupport.h"

#include <regex>

using namespace orvlog;
using namespace orvlogtest;

namespace {

const char kUrl[] = "/c1/EVENTLOGS/1";

// The option counts wherever it stands: alone, or after a URL and a command that would otherwise
// run.
TEST(Habits, Version) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {kUrl, "list", "--version"}}) {
        EXPECT_EQ(CommandLine::Kind::Version, ParseCommandLine(args).kind);
    }
    // regex_match has to cover the whole text, so a missing final newline or an extra line fails
    // here.
    const std::regex kVersion("orvlog [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\n");
    EXPECT_TRUE(std::regex_match(VersionText(), kVersion)) << VersionText();
}

TEST(Habits, ShortNamesAndTheEndOfTheOptions) {
    CommandLine line = ParseCommandLine({kUrl, "list", "-n", "3", "-o", "json"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(3u, line.options.tail.value_or(0));
    EXPECT_EQ(OutputFormat::Json, line.options.format);

    // A short option also takes its value without a space: "-n5" is a tail of 5 and "-ocsv" the
    // format csv.
    line = ParseCommandLine({kUrl, "list", "-n5", "-ocsv"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(5u, line.options.tail.value_or(0));
    EXPECT_EQ(OutputFormat::Csv, line.options.format);

    line = ParseCommandLine({kUrl, "list", "-r"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ(EventLogRetrievalMode_LIFO, line.options.mode);

    EXPECT_EQ(CommandLine::Kind::Help, ParseCommandLine({kUrl, "list", "-h"}).kind);

    // After "--" every word is a word, also one that begins with "-".
    line = ParseCommandLine({"--", "-odd", "count"});
    ASSERT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    EXPECT_EQ("-odd", line.options.url);

    // The messages name the long option even when the short one was typed: "-n" without a value is
    // reported as --tail, "-r5" as --lifo. An unknown option is quoted as typed. After "--",
    // "--max" is no longer an option but a word too many for list.
    static const struct {
        std::vector<std::string> args;
        const char* error;
    } mistakes[] = {
        {{kUrl, "list", "--", "--max", "3"}, "unexpected argument \"--max\""},
        {{kUrl, "list", "-x"}, "unknown option \"-x\""},
        {{kUrl, "list", "-r5"}, "--lifo takes no value"},
        {{kUrl, "list", "-n"}, "--tail needs a value"},
        {{kUrl, "follow", "-r"}, "--lifo is not an option of follow"},
        {{kUrl, "count", "-o", "csv"}, "count prints text or json, not csv"},
    };
    for (const auto& c : mistakes) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        line = ParseCommandLine(c.args);
        EXPECT_EQ(CommandLine::Kind::UsageError, line.kind);
        EXPECT_EQ(c.error, line.error);
    }
}

class Figures : public CommandTest {};

TEST_F(Figures, InJson) {
    log.PostMany(12);
    static const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"info", "--format", "json"},
         "{\"events\":12,\"size\":1000,\"fill\":1.2,\"oldest\":1,\"newest\":12}\n"},
        {{"count", "-o", "json"}, "{\"events\":12}\n"},
        {{"size", "--format", "json"}, "{\"size\":1000}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // The stream still holds the previous case's text, so it is emptied first. The error
        // stream is not: it has to stay empty throughout.
        out.str("");
        EXPECT_EQ(kExitSuccess, Run(c.args));
        EXPECT_EQ(c.out, Out());
        EXPECT_EQ("", Err());
    }
}

// An empty log has no oldest or newest event, so both are null, while its fill is known to be 0.0.
TEST_F(Figures, UnknownAndImpossibleFiguresAreNullInJson) {
    EXPECT_EQ(kExitSuccess, Run({"info", "--format", "json"}));  // an empty log
    EXPECT_EQ("{\"events\":0,\"size\":1000,\"fill\":0.0,\"oldest\":null,\"newest\":null}\n", Out());
    // A count of -5 cannot be true, so events is null and so is the fill that depends on it. The
    // size is still shown and the run still succeeds, with a message on the error stream.
    log.reportedCount = -5;
    out.str("");
    err.str("");
    EXPECT_EQ(kExitSuccess, Run({"info", "--format", "json"}));
    EXPECT_EQ("{\"events\":null,\"size\":1000,\"fill\":null,\"oldest\":null,\"newest\":null}\n",
              Out());
    EXPECT_NE("", Err());
}

}  // namespace
