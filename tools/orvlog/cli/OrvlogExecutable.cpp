// orvlog's main(): the process around RunOrvlog. It reads the command line
// as UTF-8, installs the Ctrl-C handler, joins the multithreaded apartment
// (the connection component calls back on its own threads), and natively
// makes the component and the simulator available in-process.
#include "tools/orvlog/cli/OrvlogMain.h"
#include "tools/orvlog/system/OrvlogConsoleText.h"
#include "tools/orvlog/system/OrvlogOutput.h"
#include "tools/orvlog/system/OrvlogStopSignal.h"
#include "tools/orvlog/system/OrvlogText.h"

#include "platform/OrvPlatform.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>

#include "tools/orvlog/com/OrvlogInProcessServers.h"
#endif

namespace {

#ifdef _WIN32

// The wide command line, so that a log name outside the ANSI code page
// survives.
struct LocalMemoryFree {
    void operator()(LPWSTR* words) const { LocalFree(words); }
};

std::vector<std::string> Arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    // Freed however the copying below ends, an exception included.
    const std::unique_ptr<LPWSTR, LocalMemoryFree> words(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!words) return args;
    for (int i = 1; i < count; ++i) {
        const LPWSTR word = words.get()[i];
        args.push_back(orvlog::Utf8(word, static_cast<std::size_t>(lstrlenW(word))));
    }
    return args;
}

bool IsConsole(DWORD stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

// std::cerr through another buffer for as long as it lives.
class ErrorStreamThrough {
public:
    explicit ErrorStreamThrough(std::streambuf* buffer)
        : old_(buffer ? std::cerr.rdbuf(buffer) : nullptr) {}
    ~ErrorStreamThrough() {
        if (!old_) return;
        std::cerr.flush();
        std::cerr.rdbuf(old_);
    }
    ErrorStreamThrough(const ErrorStreamThrough&) = delete;
    ErrorStreamThrough& operator=(const ErrorStreamThrough&) = delete;

private:
    std::streambuf* old_;
};

#else

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = Arguments(argc, argv);
    const std::atomic<bool>* stopRequested = orvlog::InstallStopHandler();

#ifdef _WIN32
    // orvlog writes UTF-8; a console shows it only when told so.
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) SetConsoleOutputCP(CP_UTF8);
    const bool errIsTerminal = IsConsole(STD_ERROR_HANDLE);
    const bool outIsTerminal = IsConsole(STD_OUTPUT_HANDLE);
    // Messages end their lines with LF in a file or a pipe too, as the
    // output does; a console keeps its own line ends.
    if (!errIsTerminal) _setmode(_fileno(stderr), _O_BINARY);
    // A console is written in UTF-16, messages a whole line at a time.
    std::optional<orvlog::ConsoleText> consoleOut;
    std::optional<orvlog::ConsoleText> consoleErr;
    if (outIsTerminal) {
        consoleOut.emplace(orvlog::ConsoleText::ForHandle(GetStdHandle(STD_OUTPUT_HANDLE)),
                           orvlog::ConsoleText::Buffering::Flushes);
    }
    if (errIsTerminal) {
        consoleErr.emplace(orvlog::ConsoleText::ForHandle(GetStdHandle(STD_ERROR_HANDLE)),
                           orvlog::ConsoleText::Buffering::Lines);
    }
    const ErrorStreamThrough errorStream(consoleErr ? &*consoleErr : nullptr);
#else
    const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
    const bool outIsTerminal = isatty(STDOUT_FILENO) != 0;
#endif

    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(init)) {
        std::cerr << "orvlog: CoInitializeEx failed with " << orvlog::HexResult(init) << "\n";
        return 1;
    }
    int status = 1;
    {
#ifndef _WIN32
        orvlog::InProcessServers servers;
        const HRESULT registered = servers.Register();
        if (FAILED(registered)) {
            std::cerr << "orvlog: the in-process servers could not be registered ("
                      << orvlog::HexResult(registered) << ")\n";
            CoUninitialize();
            return 1;
        }
#endif
        // Fully buffered and binary; each command flushes where a reader
        // should see its output, and checks that it went through.
        orvlog::FileOutput output;
#ifdef _WIN32
        std::ostream out(consoleOut ? static_cast<std::streambuf*>(&*consoleOut) : &output);
        const orvlog::OutputFailure* outFailure =
            consoleOut ? static_cast<const orvlog::OutputFailure*>(&*consoleOut) : &output;
#else
        std::ostream out(&output);
        const orvlog::OutputFailure* outFailure = &output;
#endif
        orvlog::Console console{out, std::cerr, errIsTerminal, outFailure, outIsTerminal};
        // Ctrl-C ends orvlog once the command has said what it wrote: letting
        // go of a large log, or of an answer nobody waits for, takes longer
        // than a user who pressed it should wait.
        const auto endIfStopped = [&](int commandStatus) {
            if (!stopRequested->load()) return;
            if (commandStatus == 0 && !orvlog::FlushOutput(console)) {
                commandStatus = orvlog::OutputFailed(console);
            }
            std::cerr.flush();
#ifdef _WIN32
            if (consoleErr) consoleErr->Drain();
            ExitProcess(static_cast<UINT>(commandStatus));
#else
            std::_Exit(commandStatus);
#endif
        };
        status = orvlog::RunOrvlog(args, console, stopRequested, endIfStopped);
        if (status == 0 && !orvlog::FlushOutput(console)) status = orvlog::OutputFailed(console);
#ifndef _WIN32
        if (!servers.Revoke()) {
            // The simulator's threads still hold an answer nobody waits
            // for: the process ends without them, as on Windows.
            orvlog::FlushOutput(console);
            std::cerr.flush();
            std::_Exit(status);
        }
#endif
    }
    CoUninitialize();
    return status;
}
