// Runs orvlog in this process against the real OrvEventLog component and
// the controller simulator (registered in-process natively, through the
// registry under Wine), and feeds the simulator through its control
// interface: fixed events, faults, delays and the live generator.
#pragma once

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "simulator/IOrvSimControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvlogtest {

struct OrvlogRun {
    int status = -1;
    std::string out;
    std::string err;
};

// One argument of a posted event.
struct PostedArgument {
    OrvElogParamType kind;
    float floatValue;
    LONG longValue;
    std::wstring text;
};
PostedArgument FloatArg(float v);
PostedArgument LongArg(LONG v);
PostedArgument StringArg(const std::wstring& v);

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // url's log emptied through the component; a log starts with a default
    // history of 300 events, so its next event is number 301.
    void Empty(const std::string& url);
    ULONG Post(const std::string& url, OrvElogType type, ULONG domain, ULONG number, ULONG stamp,
               const std::vector<PostedArgument>& arguments = {});
    // Events with stamps one second apart from stamp, of all types.
    void PostMany(const std::string& url, ULONG count, ULONG stamp = 1000000000);

    OrvlogRun Orvlog(std::vector<std::string> args, bool errIsTerminal = false,
                     const std::atomic<bool>* stop = nullptr);

    OrvComPtr<IOrvSimControl> control;
};

// Sequence numbers of the json lines in text; a gap line counts as 0.
std::vector<ULONG> JsonSequencesOf(const std::string& text);

// text with every location suffix of the accessor's implementation file
// (":OrvEventLogImpl.cpp[57]; " or "OrvEventLogImpl.cpp[57]; ") written as
// "<at>" (or ":<at>"), so that expectations do not depend on line numbers.
std::string WithoutLines(const std::string& text);

}  // namespace orvlogtest
