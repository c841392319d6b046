// Runs a program as a child process with its standard output and error
// captured, for the tests of the orvlog executable itself: fork and exec
// natively, CreateProcess under Wine.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvlogtest {

// Where the child's standard output goes.
enum class ChildOutput {
    Captured,    // a pipe that the test reads
    FullDevice,  // /dev/full (under Wine through its Z: drive): every write fails
    ClosedPipe,  // a pipe whose reader has already gone
    // Both outputs to the null device, nothing read: for a program of which
    // only the exit status counts, and which may leave a process behind
    // that inherited its outputs (under Wine, a service that a
    // registration starts), so that the end of a pipe would never come.
    Discarded,
};

// Variables set for the child on top of the test's environment.
using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

struct ProcessResult {
    int status = -1;  // the exit status (natively 128 + N for signal N); -1 when Wait killed it
    std::string out;  // line ends as "\n" on every build
    std::string err;
    std::string raw;     // the standard output's bytes as written
    std::string rawErr;  // the standard error's
    // When Wait saw the child end (natively to 10 ms), before it gathered
    // the output.
    std::chrono::steady_clock::time_point ended;
};

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& program, const std::vector<std::string>& args,
               const ChildEnvironment& environment = {},
               ChildOutput output = ChildOutput::Captured);
    // True once the standard output holds text.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Ctrl-C, natively SIGINT.
    void Interrupt();
    // SIGTERM natively; under Windows there is none, and this is Kill.
    void Terminate();
    // Ends the child at once, with no chance to react: SIGKILL,
    // TerminateProcess.
    void Kill();
    // Kills the child when it has not ended within timeout.
    ProcessResult Wait(std::chrono::milliseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Start, then Wait.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60),
                         const ChildEnvironment& environment = {},
                         ChildOutput output = ChildOutput::Captured);

// The lines of a child's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace orvlogtest
