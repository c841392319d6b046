// A controller that numbers wrongly, as the simulator's malformed replies
// make one, seen by the orvlog executable: each event once, every fault
// named, and a walk that the controller does not take on ended.
#include "ChildProcess.h"

#include <gtest/gtest.h>

using namespace orvlogtest;

namespace {

// Starts the orvlog executable and has the simulator answer with hand-written replies, passed to
// it in the environment. Record writes one event in the simulator's text form, a test puts a
// header before one or more of them, and Replies wraps the result as a fault setting. The
// process's output, warnings and exit status are then compared, so the whole way from the reply's
// text to the printed line is covered.
const std::string kOrvlog = ORVLOG_EXECUTABLE;
const std::string kUrl = "/numbering/EVENTLOGS/1";

// The tab at the end closes the record, so records can simply be strung together. In each reply
// the first number of the header equals the number of records after it.
std::string Record(unsigned long sequenceNumber) {
    return "-Type \"Warning\" -SQN " + std::to_string(sequenceNumber) +
           " -Domain 1 -Number 5 -TimeStamp 1000000000\t";
}

// Every reply to a read after the first (which finds the newest event) is
// text, times times (0: always).
ChildEnvironment Replies(const std::string& text, int times) {
    // The text stands last in the setting; it holds commas itself, the character that also parts
    // the items before it.
    return {{"ORVSIM_FAULTS", "item=Log,kind=malformed,after=1,times=" + std::to_string(times) +
                                  ",text=" + text}};
}

TEST(ProcessNumbering, FaultyBatchesAfterAMark) {
    static const struct {
        std::string reply;
        const char* out;
        const char* err;
    } cases[] = {
        {"-NoMess,All 2,1\t" + Record(299) + Record(299), "299\n",
         "orvlog: the controller sent sequence number 299 more than once; it is printed once\n"},
        {"-NoMess,All 2,1\t" + Record(300) + Record(299), "299\n300\n",
         "orvlog: the controller sent sequence number 299 after 300, out of order; the batch is "
         "printed in order\n"},
        {"-NoMess,All 1,1\t" + Record(0), "",
         "orvlog: the controller sent sequence number 0, at or before 298 where reading stands; "
         "it is not printed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const ProcessResult r =
            RunProcess(kOrvlog, {kUrl, "list", "--after", "298", "--format", "csv", "--no-header"},
                       std::chrono::seconds(30), Replies(c.reply, 1));
        // Faulty numbering is a warning only: the list still ends with success.
        EXPECT_EQ(0, r.status) << r.err;
        std::string sequences;
        for (const std::string& line : Lines(r.out)) {  // time,type,sequence,...
            // Finds the second and third comma and takes what lies between: "t,Warning,299,x"
            // gives 299. Time and type must hold no comma for this, and --no-header spares a first
            // line without a number.
            const std::size_t second = line.find(',', line.find(',') + 1);
            const std::size_t third = line.find(',', second + 1);
            sequences += line.substr(second + 1, third - second - 1) + "\n";
        }
        EXPECT_EQ(c.out, sequences);
        EXPECT_EQ(c.err, r.err);
    }
}

TEST(ProcessNumbering, AControllerThatAnswersEveryRequestTheSameEndsTheList) {
    const ProcessResult r =
        RunProcess(kOrvlog, {kUrl, "list", "--format", "csv", "--no-header"},
                   std::chrono::seconds(30), Replies("-NoMess,All 1,0\t" + Record(1), 0));
    EXPECT_EQ(1, r.status);
    // The output is cut to 200 characters in the message because a list that did not stop could be
    // very long.
    EXPECT_EQ(1u, Lines(r.out).size()) << r.out.substr(0, 200);
    EXPECT_EQ("orvlog: the controller sent sequence number 1, at or before 1 where reading stands; "
              "it is not printed\n"
              "orvlog: the controller answered the request for the events after 1 with a batch "
              "that ends at 1; the listing stops here, incomplete\n",
              r.err);
}

}  // namespace
