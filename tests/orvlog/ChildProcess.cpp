/*
 * Starts a child process, gathers its output on background threads and reports how it ended, with
 * one implementation for Windows and one for POSIX. Start opens the outputs, sets the environment
 * for the moment of creation, launches the child and gives each captured pipe its own reader
 * thread. The readers append to strings in State under its mutex, and WaitForOutput watches them
 * there. Wait ends or reaps the child first and then lets Collect join the readers and copy the
 * output. Signals and Wait do nothing unless a Start has succeeded and no Wait has followed.
 */
#include "ChildProcess.h"

#include "platform/OrvPlatform.h"

#include <sstream>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Start hands this to posix_spawn, which takes the child's environment as an explicit argument.
extern char** environ;
#endif

namespace orvlogtest {

namespace {

// Drops a '\r' only directly before '\n': "a\r\nb" becomes "a\nb", while a lone '\r' stays.
std::string WithNewlines(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Sets the variables in this process for as long as it lives, so that a
// child started meanwhile inherits them; the tests start their children
// from one thread.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const ChildEnvironment& variables) {
        for (const auto& [name, value] : variables) {
            const char* old = std::getenv(name.c_str());
            // The old value is copied because Set may invalidate the pointer from getenv. nullopt
            // records that the variable was unset, which differs from empty.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            Set(name, value.c_str());
        }
    }
    ~ScopedEnvironment() {
        // Reverse order matters when a name occurs twice. With A at 0 and the pairs A=1, A=2, the
        // saved values are 0 and 1; undoing them backwards sets 1, then 0.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            Set(it->first, it->second ? it->second->c_str() : nullptr);
        }
    }

private:
    static void Set(const std::string& name, const char* value) {
#ifdef _WIN32
        // Both views: CreateProcess passes on the system's, getenv reads the
        // C runtime's.
        SetEnvironmentVariableA(name.c_str(), value);
        // _putenv_s takes no null; an empty value is its way to remove a variable.
        _putenv_s(name.c_str(), value ? value : "");
#else
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// mutex guards out and err while the readers run, and grew is notified after each chunk. started
// is true from a successful Start until Collect.
struct ChildProcess::State {
    std::mutex mutex;
    std::condition_variable grew;
    std::string out;
    std::string err;
    std::thread outReader;
    std::thread errReader;
    bool started = false;
#ifdef _WIN32
    PROCESS_INFORMATION process = {};
#else
    pid_t pid = -1;
#endif

    // Reads one pipe to its end.
    template <class ReadChunk>
    void ReadAll(ReadChunk read, std::string* into) {
        char buffer[4096];
        while (true) {
            // Reads without the lock, so a quiet child does not block WaitForOutput. Zero and a
            // negative count both end the loop, and neither notifies grew: if the child ends
            // without the awaited text, WaitForOutput runs to its timeout.
            const long n = read(buffer, sizeof buffer);
            if (n <= 0) break;
            {
                std::lock_guard<std::mutex> lock(mutex);
                into->append(buffer, static_cast<std::size_t>(n));
            }
            grew.notify_all();
        }
    }

    // Once the child has ended: what it wrote, after both pipes are read
    // to their end.
    void Collect(ProcessResult* result) {
        // A reader exists only for a captured pipe, hence the joinable checks. After the joins
        // nothing else writes to out and err, so they are read without the lock.
        if (outReader.joinable()) outReader.join();
        if (errReader.joinable()) errReader.join();
        started = false;
        result->raw = out;
        result->rawErr = err;
        result->out = WithNewlines(out);
        result->err = WithNewlines(err);
    }
};

ChildProcess::ChildProcess() : state_(new State) {}

ChildProcess::~ChildProcess() {
    // A zero timeout kills a child that is still running. Wait also joins the readers, which hold
    // a bare State pointer and must end before state_ is freed; destroying a joinable std::thread
    // would end the test program.
    if (state_->started) Wait(std::chrono::milliseconds(0));
}

#ifdef _WIN32

namespace {

// The quoting that CommandLineToArgvW undoes.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
        } else if (c == L'"') {
            q.append(backslashes * 2 + 1, L'\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        q += c;
    }
    q.append(backslashes, L'\\');
    return q + L"\"";
}

std::wstring WideOf(const std::string& s) {
    // UTF-8 never needs more UTF-16 units than it has bytes, so size plus one for the terminator
    // is enough. The returned count includes that terminator, hence n - 1; a failed conversion
    // gives an empty string.
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    w.resize(n > 0 ? n - 1 : 0);
    return w;
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const ChildEnvironment& environment, ChildOutput output) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (output == ChildOutput::Discarded) {
        outWrite = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
        if (outWrite == INVALID_HANDLE_VALUE) return false;
        // A second handle to the same device lets both outputs be closed separately below. It also
        // makes errWrite non-null, which skips the error pipe.
        if (!DuplicateHandle(GetCurrentProcess(), outWrite, GetCurrentProcess(), &errWrite, 0,
                             TRUE, DUPLICATE_SAME_ACCESS)) {
            CloseHandle(outWrite);
            return false;
        }
    } else if (output == ChildOutput::FullDevice) {
        outWrite = CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
        if (outWrite == INVALID_HANDLE_VALUE) return false;
    } else if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        return false;
    }
    if (output == ChildOutput::ClosedPipe) {
        CloseHandle(outRead);
        outRead = nullptr;
    }
    if (!errWrite && !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        if (outRead) CloseHandle(outRead);
        CloseHandle(outWrite);
        return false;
    }
    // CreatePipe made both ends inheritable, but only the write ends are meant for the child. The
    // read ends stay with this process.
    if (outRead) SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (errRead) SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    // Must come before CreateProcessW, whose null environment argument passes on this process's
    // variables. The old values return when Start does.
    const ScopedEnvironment variables(environment);

    std::wstring commandLine = Quoted(WideOf(program));
    for (const std::string& arg : args) commandLine += L" " + Quoted(WideOf(arg));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const BOOL created = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &state_->process);
    // The parent's write ends must go, even on success: a pipe reports its end only when its last
    // write handle is closed, and the readers would otherwise wait for ever.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!created) {
        if (outRead) CloseHandle(outRead);
        if (errRead) CloseHandle(errRead);
        return false;
    }
    state_->started = true;
    auto reader = [](HANDLE pipe) {
        return [pipe](char* buffer, std::size_t size) -> long {
            DWORD read = 0;
            // ReadFile fails once the write ends are closed; that counts as the end of the pipe.
            if (!ReadFile(pipe, buffer, static_cast<DWORD>(size), &read, nullptr)) return 0;
            return static_cast<long>(read);
        };
    };
    State* state = state_.get();
    if (outRead) {
        state_->outReader = std::thread([state, outRead, reader] {
            state->ReadAll(reader(outRead), &state->out);
            CloseHandle(outRead);
        });
    }
    if (errRead) {
        state_->errReader = std::thread([state, errRead, reader] {
            state->ReadAll(reader(errRead), &state->err);
            CloseHandle(errRead);
        });
    }
    return true;
}

void ChildProcess::Interrupt() {
    // A console control event would reach every process of the console,
    // the test runner included; the tests interrupt only natively.
}

void ChildProcess::Terminate() { Kill(); }

void ChildProcess::Kill() {
    if (state_->started) TerminateProcess(state_->process.hProcess, 255);
}

ProcessResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
    ProcessResult result;
    if (!state_->started) return result;
    if (WaitForSingleObject(state_->process.hProcess, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
        // status keeps its -1 on this path, so a killed child is not mistaken for one that exited
        // with 255.
        TerminateProcess(state_->process.hProcess, 255);
        WaitForSingleObject(state_->process.hProcess, INFINITE);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(state_->process.hProcess, &code);
        result.status = static_cast<int>(code);
    }
    result.ended = std::chrono::steady_clock::now();
    state_->Collect(&result);
    CloseHandle(state_->process.hProcess);
    CloseHandle(state_->process.hThread);
    return result;
}

#else

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const ChildEnvironment& environment, ChildOutput output) {
    int outPipe[2];
    // -1 marks an end that is not open. The error pipe is created below only if errPipe[1] still
    // has it.
    int errPipe[2] = {-1, -1};
    if (output == ChildOutput::Discarded) {
        outPipe[0] = -1;
        outPipe[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (outPipe[1] < 0) return false;
        errPipe[1] = fcntl(outPipe[1], F_DUPFD_CLOEXEC, 0);
        if (errPipe[1] < 0) {
            close(outPipe[1]);
            return false;
        }
    } else if (output == ChildOutput::FullDevice) {
        outPipe[0] = -1;
        outPipe[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (outPipe[1] < 0) return false;
    } else if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (output == ChildOutput::ClosedPipe) {
        // Closed before the child exists, so even its first write finds no reader.
        close(outPipe[0]);
        outPipe[0] = -1;
    }
    if (errPipe[1] < 0 && pipe2(errPipe, O_CLOEXEC) != 0) {
        if (outPipe[0] >= 0) close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    const ScopedEnvironment variables(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 lack the close-on-exec flag that the originals carry, so the
    // child keeps its two outputs and no stray pipe ends.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and
    // unchanged until the spawn.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&state_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        if (outPipe[0] >= 0) close(outPipe[0]);
        if (errPipe[0] >= 0) close(errPipe[0]);
        return false;
    }
    state_->started = true;
    auto reader = [](int fd) {
        return [fd](char* buffer, std::size_t size) -> long {
            ssize_t n;
            do {
                // A signal can interrupt a read without the pipe being at its end; ReadAll would
                // take that -1 for the end and lose the rest.
                n = read(fd, buffer, size);
            } while (n < 0 && errno == EINTR);
            return static_cast<long>(n);
        };
    };
    State* state = state_.get();
    const int outFd = outPipe[0];
    const int errFd = errPipe[0];
    if (outFd >= 0) {
        state_->outReader = std::thread([state, outFd, reader] {
            state->ReadAll(reader(outFd), &state->out);
            close(outFd);
        });
    }
    if (errFd >= 0) {
        state_->errReader = std::thread([state, errFd, reader] {
            state->ReadAll(reader(errFd), &state->err);
            close(errFd);
        });
    }
    return true;
}

void ChildProcess::Interrupt() {
    // The pid remains the child's until Wait reaps it, and Collect then clears started, so a later
    // call cannot signal an unrelated process that got the same number.
    if (state_->started) kill(state_->pid, SIGINT);
}

void ChildProcess::Terminate() {
    if (state_->started) kill(state_->pid, SIGTERM);
}

void ChildProcess::Kill() {
    if (state_->started) kill(state_->pid, SIGKILL);
}

ProcessResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
    ProcessResult result;
    if (!state_->started) return result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    pid_t ended = 0;
    // Polls every 10 ms, since waitpid has no timeout. It is called before the clock is checked,
    // so a child that has already ended is reaped even with a zero timeout.
    while ((ended = waitpid(state_->pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.ended = std::chrono::steady_clock::now();
    if (ended == 0) {
        kill(state_->pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait is brief; it reaps the child and leaves
        // result.status at -1.
        waitpid(state_->pid, &status, 0);
    } else if (ended > 0 && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (ended > 0 && WIFSIGNALED(status)) {
        result.status = 128 + WTERMSIG(status);  // as a shell shows it
    }
    state_->Collect(&result);
    return result;
}

#endif

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate searches all output so far, so text that arrived before the call counts, and a
    // repeated call finds the same text again. Line ends are converted first, so a "\n" in text
    // matches on Windows too.
    return state_->grew.wait_for(lock, timeout, [&] {
        return WithNewlines(state_->out).find(text) != std::string::npos;
    });
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout, const ChildEnvironment& environment,
                         ChildOutput output) {
    ChildProcess child;
    // A failed start gives the same status -1 and empty output as a program with no output that
    // Wait killed.
    if (!child.Start(program, args, environment, output)) return ProcessResult{};
    return child.Wait(timeout);
}

std::vector<std::string> Lines(const std::string& text) {
    // "a\n\nb\n" gives "a", "" and "b": empty lines count, but the last line end adds none.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace orvlogtest
