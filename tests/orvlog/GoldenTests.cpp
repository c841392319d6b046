// Every command and format on a fixed scenario: five events with fixed time
// stamps posted into an emptied log, so that each byte of the output is
// known. The component, the simulator and orvlog are the real ones.
#include "SimulatorFixture.h"

using namespace orvlogtest;

namespace {

// `list` with these options, and all that it must print.
struct Listing {
    // Put after the URL and the command, in this order.
    std::vector<std::string> options;
    const char* out;
};

// A test fills a log of its own with the five events of PostScenario, runs orvlog on it and
// compares standard output and standard error in full. The expected texts contain the sequence
// numbers 301 to 305, which hold only for a log that gets the scenario once: clearing does not
// start the numbers again, so a test that needs a log takes a URL no other test uses.
class Golden : public SimulatorTest {
protected:
    // The array is taken by reference, so its length comes from the type and a case added to a
    // table is run without further change.
    template <std::size_t n>
    void ExpectListings(const std::string& url, const Listing (&cases)[n]) {
        for (const Listing& c : cases) {
            std::vector<std::string> args = {url, "list"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            SCOPED_TRACE(::testing::PrintToString(args));
            const OrvlogRun run = Orvlog(args);
            EXPECT_EQ(0, run.status);
            EXPECT_EQ(c.out, run.out);
            // Nothing may appear on standard error, neither progress nor a total, since this run
            // is not on a terminal.
            EXPECT_EQ("", run.err);
        }
    }

    // The events differ in what they ask of a format: three kinds of argument, no arguments, a
    // negative number, a comma inside a text, an empty text and a percent sign. They are 60
    // seconds apart. Checking the returned numbers here shows a wrong starting point before a
    // whole listing fails to match.
    void PostScenario(const std::string& url) {
        // The log has to be emptied first, or events already in it would be listed before the
        // scenario.
        Empty(url);
        EXPECT_EQ(301u, Post(url, ElogWarning, 1, 10002, 1000000000,
                             {FloatArg(2.5f), LongArg(3), StringArg(L"two words")}));
        EXPECT_EQ(302u, Post(url, ElogStateChange, 0, 10015, 1000000060));
        EXPECT_EQ(303u, Post(url, ElogError, 7, 10731, 1000000120,
                             {StringArg(L"pressure-low"), LongArg(-5)}));
        EXPECT_EQ(304u, Post(url, ElogWarning, 2, 10250, 1000000180,
                             {StringArg(L"a, b"), FloatArg(-199.875f)}));
        EXPECT_EQ(305u, Post(url, ElogStateChange, 3, 10300, 1000000240,
                             {StringArg(L""), StringArg(L"speed 100%")}));
    }
};

// This text and the two that follow show the same five events, so a change to PostScenario has to
// be made in all three.
const char kText[] =
    "TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n"
    "2001-09-09T01:46:40Z  warning         301       1   10002  2.5, 3, \"two words\"\n"
    "2001-09-09T01:47:40Z  state           302       0   10015\n"
    "2001-09-09T01:48:40Z  error           303       7   10731  \"pressure-low\", -5\n"
    "2001-09-09T01:49:40Z  warning         304       2   10250  \"a, b\", -199.875\n"
    "2001-09-09T01:50:40Z  state           305       3   10300  \"\", \"speed 100%\"\n";

const char kJson[] =
    "{\"time\":\"2001-09-09T01:46:40Z\",\"type\":\"warning\",\"sequence\":301,\"domain\":1,"
    "\"number\":10002,\"arguments\":[2.5,3,\"two words\"]}\n"
    "{\"time\":\"2001-09-09T01:47:40Z\",\"type\":\"state\",\"sequence\":302,\"domain\":0,"
    "\"number\":10015,\"arguments\":[]}\n"
    "{\"time\":\"2001-09-09T01:48:40Z\",\"type\":\"error\",\"sequence\":303,\"domain\":7,"
    "\"number\":10731,\"arguments\":[\"pressure-low\",-5]}\n"
    "{\"time\":\"2001-09-09T01:49:40Z\",\"type\":\"warning\",\"sequence\":304,\"domain\":2,"
    "\"number\":10250,\"arguments\":[\"a, b\",-199.875]}\n"
    "{\"time\":\"2001-09-09T01:50:40Z\",\"type\":\"state\",\"sequence\":305,\"domain\":3,"
    "\"number\":10300,\"arguments\":[\"\",\"speed 100%\"]}\n";

// The quotes around "a, b" keep its comma from starting a new field. Rows are filled up to the
// five argument columns.
const char kCsv[] =
    "time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n"
    "2001-09-09T01:46:40Z,warning,301,1,10002,2.5,3,\"two words\",,\n"
    "2001-09-09T01:47:40Z,state,302,0,10015,,,,,\n"
    "2001-09-09T01:48:40Z,error,303,7,10731,\"pressure-low\",-5,,,\n"
    "2001-09-09T01:49:40Z,warning,304,2,10250,\"a, b\",-199.875,,,\n"
    "2001-09-09T01:50:40Z,state,305,3,10300,\"\",\"speed 100%\",,,\n";

TEST_F(Golden, ListInEachFormatAndBatchSize) {
    const std::string url = "/golden/EVENTLOGS/list";
    PostScenario(url);
    // Neither the batch size nor naming the default order may show in the output. Five events are
    // read as 2 + 2 + 1, one at a time, or as 3 + 2, and the bytes stay the same, with a single
    // header.
    static const Listing cases[] = {
        {{}, kText},
        {{"--format", "text", "--batch", "2"}, kText},
        {{"--fifo", "--batch", "1", "--format", "json"}, kJson},
        {{"--format", "json"}, kJson},
        {{"--format", "csv", "--batch", "3"}, kCsv},
    };
    ExpectListings(url, cases);
}

TEST_F(Golden, ListNewestFirstAfterAMarkAndFiltered) {
    const std::string url = "/golden/EVENTLOGS/parts";
    PostScenario(url);
    // With --lifo, --after 303 goes on towards older events, giving 302 and then 301. Without it,
    // --after 302 leaves 303 to 305, of which the filter drops 305, a state change. After 305
    // nothing is left, and JSON, having no header, prints nothing at all.
    static const Listing cases[] = {
        {{"--lifo", "--max", "2"},
         "TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n"
         "2001-09-09T01:50:40Z  state           305       3   10300  \"\", \"speed 100%\"\n"
         "2001-09-09T01:49:40Z  warning         304       2   10250  \"a, b\", -199.875\n"},
        {{"--lifo", "--after", "303", "--batch", "1", "--format", "csv"},
         "time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n"
         "2001-09-09T01:47:40Z,state,302,0,10015,,,,,\n"
         "2001-09-09T01:46:40Z,warning,301,1,10002,2.5,3,\"two words\",,\n"},
        {{"--after", "302", "--type", "error,warning", "--format", "csv"},
         "time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n"
         "2001-09-09T01:48:40Z,error,303,7,10731,\"pressure-low\",-5,,,\n"
         "2001-09-09T01:49:40Z,warning,304,2,10250,\"a, b\",-199.875,,,\n"},
        {{"--after", "305", "--format", "json"}, ""},
    };
    ExpectListings(url, cases);
}

TEST_F(Golden, ProgressAndTotalOnATerminal) {
    const std::string url = "/golden/EVENTLOGS/progress";
    PostScenario(url);
    // The last argument makes the run behave as on a terminal. The events themselves must stay the
    // same; progress goes to standard error only.
    const OrvlogRun run = Orvlog({url, "list", "--batch", "2", "--format", "json"}, true);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(kJson, run.out);
    // Batches of two give 2, 4 and 5 events; the first count shown is the one after the second
    // batch. The carriage return lets a line overwrite the one before, and only the total ends
    // with a newline.
    EXPECT_EQ("\rorvlog: 4 events read in 2 batches"
              "\rorvlog: 5 events read in 3 batches"
              "\rorvlog: 5 events listed, 5 read in 3 batches\n",
              run.err);
}

TEST_F(Golden, InfoCountAndSize) {
    const std::string url = "/golden/EVENTLOGS/info";
    PostScenario(url);
    // The fill is the count divided by the buffer size: 5 of 1000 is 0.5%.
    static const struct {
        const char* command;
        const char* out;
    } cases[] = {
        {"info",
         "events:      5\n"
         "buffer size: 1000\n"
         "fill:        0.5%\n"
         "oldest:      301\n"
         "newest:      305\n"},
        {"count", "5\n"},
        {"size", "1000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The time-out is long enough not to matter; it shows that these commands accept the
        // option and print the same with it.
        const OrvlogRun run = Orvlog({url, c.command, "--timeout", "5000"});
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(c.out, run.out);
        EXPECT_EQ("", run.err);
    }
}

TEST_F(Golden, ClearOneLogAndEveryLog) {
    // The logs have a controller of their own, because --all below empties every log of the
    // controller and would otherwise disturb other tests.
    const std::string first = "/golden2/EVENTLOGS/first";
    const std::string second = "/golden2/EVENTLOGS/second";
    PostScenario(first);
    PostScenario(second);

    OrvlogRun run = Orvlog({first, "clear"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    // The confirmation goes to standard error, so that standard output stays free for data.
    EXPECT_EQ("cleared /golden2/EVENTLOGS/first\n", run.err);
    // An empty log has no oldest or newest event, which is shown as "-" and not as a number.
    EXPECT_EQ("events:      0\n"
              "buffer size: 1000\n"
              "fill:        0.0%\n"
              "oldest:      -\n"
              "newest:      -\n",
              Orvlog({first, "info"}).out);
    // Clearing one log leaves its neighbour alone.
    EXPECT_EQ("5\n", Orvlog({second, "count"}).out);

    // With --all the log in the URL only serves to name the controller: the second log is emptied
    // although the URL names the first.
    run = Orvlog({first, "clear", "--all"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("cleared every log of controller golden2\n", run.err);
    EXPECT_EQ("0\n", Orvlog({second, "count"}).out);
    // Numbers are not reused after a clear.
    EXPECT_EQ(306u, Post(second, ElogError, 0, 1, 1000000300));
}

}  // namespace
