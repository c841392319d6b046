// Ctrl-C as a Windows console sends it: to every process attached to it.
// Runs a program on this process's console with its standard output in a
// file, and once the file holds enough lines sends the console's Ctrl-C:
//
//   orvlog_console_ctrl_c OUTPUT LINES PROGRAM [ARGUMENT...]
//
// Says on the console "ctrl-c: ended after MS ms, exit status N" and exits
// 0 when the program ended within 10 seconds of the event; 1 when it did
// not (it is killed then) or never wrote the lines; 2 on bad usage or when
// the program could not be run.
#include "ConsoleTestSupport.h"
#include "tests/windows/OwnedHandle.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace orvconsoletest;
using orvtest::OwnedHandle;

namespace {

// This process stays: the event goes to everything on the console.
BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// Line ends in the file so far; it is read while the program writes it.
unsigned long LinesIn(const wchar_t* path) {
    const OwnedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return 0;
    unsigned long lines = 0;
    char block[1 << 16];
    DWORD read = 0;
    while (ReadFile(file.get(), block, sizeof block, &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i) lines += block[i] == '\n';
    }
    return lines;
}

double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now = {};
    LARGE_INTEGER frequency = {};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
    const std::vector<std::wstring> words = CommandLineWords();
    if (words.size() < 4) {
        Say("usage: orvlog_console_ctrl_c OUTPUT LINES PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const wchar_t* output = words[1].c_str();
    const unsigned long lines = std::wcstoul(words[2].c_str(), nullptr, 10);
    SetConsoleCtrlHandler(KeepRunning, TRUE);

    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const OwnedHandle file(CreateFileW(output, GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        Say("orvlog_console_ctrl_c: the output file could not be made\n");
        return 2;
    }
    std::wstring commandLine = CommandLineFrom(words, 3);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
        Say("orvlog_console_ctrl_c: could not run the program: error " +
            std::to_string(GetLastError()) + "\n");
        return 2;
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);

    for (int waited = 0; LinesIn(output) < lines; waited += 10) {
        if (waited > 20000 || WaitForSingleObject(process.get(), 10) == WAIT_OBJECT_0) {
            TerminateProcess(process.get(), 1);
            Say("ctrl-c: the program did not write " + std::to_string(lines) + " lines\n");
            return 1;
        }
    }
    // Well into the list, between or inside requests as it happens.
    Sleep(100);
    LARGE_INTEGER sent = {};
    QueryPerformanceCounter(&sent);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const bool ended = WaitForSingleObject(process.get(), 10000) == WAIT_OBJECT_0;
    const double took = MillisecondsSince(sent);
    if (!ended) TerminateProcess(process.get(), 1);
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);
    char report[96];
    std::snprintf(report, sizeof report, "ctrl-c: ended after %.1f ms, exit status %lu\n", took,
                  static_cast<unsigned long>(status));
    Say(ended ? report : "ctrl-c: the program did not end within 10 s\n");
    return ended ? 0 : 1;
}
