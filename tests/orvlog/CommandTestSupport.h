// Runs one orvlog command line on a ScriptedLog and keeps what it wrote.
#pragma once

#include "ScriptedLog.h"
#include "tools/orvlog/commands/OrvlogCommands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvlogtest {

class CommandTest : public ::testing::Test {
protected:
    // args after the URL /c1/EVENTLOGS/1: the command and its options.
    int Run(std::vector<std::string> args);

    std::string Out() const { return out.str(); }
    std::string Err() const { return err.str(); }

    ScriptedLog log;
    std::ostringstream out;
    std::ostringstream err;
    bool errIsTerminal = false;
    bool outIsTerminal = false;
    std::atomic<bool> stopFlag{false};
    std::shared_ptr<orvlog::Wakeup> wakeup = std::make_shared<orvlog::Wakeup>(&stopFlag);
};

// A follow in args (the command at args[command]) without --for gets one,
// so that a fault that keeps it waiting fails its test within seconds
// instead of holding the whole executable until the CTest time-out.
void BoundInTime(std::vector<std::string>* args, std::size_t command);

// Sequence numbers in the order a run printed them.
using Sequences = std::vector<ULONG>;

// The "sequence" values of json lines, in order; a gap line counts as 0.
Sequences JsonSequences(const std::string& lines);

}  // namespace orvlogtest
