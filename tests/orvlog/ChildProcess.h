// Runs a program as a child process with its standard output and error
// captured, for the tests of the orvlog executable itself: fork and exec
// natively, CreateProcess under Wine.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orvlogtest {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when it had to be killed
    std::string out;  // line ends as "\n" on every build
    std::string err;
};

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& program, const std::vector<std::string>& args);
    // True once the standard output holds text.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Ctrl-C, natively SIGINT.
    void Interrupt();
    // Kills the child when it has not ended within timeout.
    ProcessResult Wait(std::chrono::milliseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Start, then Wait.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace orvlogtest
