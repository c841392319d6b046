// Ctrl-C while orvlog lists a long log: the process is gone within 200 ms,
// and its closing line says how many events it wrote.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace orvlogtest;

namespace {

const std::string kOrvlog = ORVLOG_EXECUTABLE;

// The promise is 200 ms. A sanitized build spends its own time on the way
// out (ThreadSanitizer's report pass, the shadow memory going), so there the
// bound only tells an answer to Ctrl-C from none.
#ifdef ORV_TEST_SANITIZED
constexpr std::chrono::milliseconds kEndsWithin(1000);
#else
constexpr std::chrono::milliseconds kEndsWithin(200);
#endif

#ifndef _WIN32
TEST(ProcessCtrlC, ALongListEndsWithin200MillisecondsAndSaysWhatItWrote) {
    const ChildEnvironment kLongLog = {{"ORVSIM_HISTORY", "200000"},
                                       {"ORVSIM_CAPACITY", "200000"}};
    // Small batches: stopped between two of them; the controller's choice:
    // stopped while it answers.
    for (const char* batch : {"200", "optimal"}) {
        SCOPED_TRACE(batch);
        ChildProcess child;
        ASSERT_TRUE(child.Start(kOrvlog,
                                {"/ctrlc/EVENTLOGS/1", "list", "--format", "csv", "--no-header",
                                 "--batch", batch},
                                kLongLog));
        ASSERT_TRUE(child.WaitForOutput(",1,", std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto asked = std::chrono::steady_clock::now();
        child.Interrupt();
        const ProcessResult r = child.Wait(std::chrono::seconds(10));
        const auto took = r.ended - asked;
        EXPECT_LT(took, kEndsWithin)
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(130, r.status);
        std::smatch closing;
        ASSERT_TRUE(std::regex_match(r.err, closing,
                                     std::regex("orvlog: interrupted after ([0-9]+) events?\n")))
            << r.err;
        EXPECT_EQ(std::stoul(closing[1]), Lines(r.out).size());
    }
}
#endif

}  // namespace
