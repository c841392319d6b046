/*
 * Runs a command line through the real parser and RunCommand against the fixture's scripted log,
 * and reads sequence numbers back from json output.
 */
#include "CommandTestSupport.h"

#include <algorithm>
#include <sstream>

namespace orvlogtest {

void BoundInTime(std::vector<std::string>* args, std::size_t command) {
    if (args->size() <= command || (*args)[command] != "follow") return;
    if (std::find(args->begin(), args->end(), "--for") != args->end()) return;
    args->push_back("--for");
    args->push_back("15");
}

int CommandTest::Run(std::vector<std::string> args) {
    // Comes before the URL is inserted, while the command is still at index 0.
    BoundInTime(&args, 0);
    args.insert(args.begin(), "/c1/EVENTLOGS/1");
    const orvlog::CommandLine line = orvlog::ParseCommandLine(args);
    EXPECT_EQ(orvlog::CommandLine::Kind::Run, line.kind) << line.error;
    orvlog::Console console{out, err, errIsTerminal, nullptr, outIsTerminal};
    return orvlog::RunCommand(line.options, log, console, wakeup);
}

// A line starting {"gap" adds 0, one with "sequence":12, adds 12 as stoul stops at the comma, and
// a line with neither is skipped.
Sequences JsonSequences(const std::string& lines) {
    std::vector<ULONG> sequences;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"gap\"", 0) == 0) {
            sequences.push_back(0);
            continue;
        }
        const std::string key = "\"sequence\":";
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        sequences.push_back(static_cast<ULONG>(std::stoul(line.substr(at + key.size()))));
    }
    return sequences;
}

}  // namespace orvlogtest
