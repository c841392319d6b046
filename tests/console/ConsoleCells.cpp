// Runs a program on this process's console and then reads the console's
// screen buffer back, to tell what the console itself received from what a
// terminal behind it shows:
//
//   orvlog_console_cells EXPECTED PROGRAM [ARGUMENT...]
//
// EXPECTED is ASCII in which \uXXXX stands for one UTF-16 code unit, so
// that a surrogate pair can be asked for whatever the command line's code
// page. Exit status 0: the rows that PROGRAM wrote hold EXPECTED, unit for
// unit; 1: they do not (the rows are shown, every unit outside ASCII in
// hex); 2: bad usage, no console, or PROGRAM could not be run.
#include "ConsoleTestSupport.h"
#include "tests/windows/OwnedHandle.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

using namespace orvconsoletest;
using orvtest::OwnedHandle;

namespace {

bool Unescape(const wchar_t* text, std::wstring* units) {
    for (; *text; ++text) {
        if (text[0] != L'\\' || text[1] != L'u') {
            units->push_back(*text);
            continue;
        }
        wchar_t hex[5] = {};
        for (int i = 0; i < 4; ++i) {
            if (!iswxdigit(text[2 + i])) return false;
            hex[i] = text[2 + i];
        }
        units->push_back(static_cast<wchar_t>(wcstoul(hex, nullptr, 16)));
        text += 5;
    }
    return true;
}

// The rows from first to last, each without its trailing blanks.
std::vector<std::wstring> Rows(HANDLE console, SHORT first, SHORT last, SHORT width) {
    std::vector<std::wstring> rows;
    std::wstring row(static_cast<std::size_t>(width), L' ');
    for (SHORT y = first; y <= last; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(console, &row[0], static_cast<DWORD>(width), COORD{0, y},
                                         &read)) {
            break;
        }
        std::wstring text = row.substr(0, read);
        text.erase(text.find_last_not_of(L' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

std::string Shown(const std::wstring& units) {
    std::string shown;
    char hex[12];
    for (const wchar_t unit : units) {
        if (unit >= 0x20 && unit < 0x7f && unit != L'\\') {
            shown.push_back(static_cast<char>(unit));
        } else {
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
            shown += hex;
        }
    }
    return shown;
}

}  // namespace

int main() {
    const std::vector<std::wstring> words = CommandLineWords();
    std::wstring expected;
    if (words.size() < 3 || !Unescape(words[1].c_str(), &expected) || expected.empty()) {
        Say("usage: orvlog_console_cells EXPECTED PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before = {};
    if (!GetConsoleScreenBufferInfo(console, &before)) {
        std::fprintf(stderr, "orvlog_console_cells: standard output is no console\n");
        return 2;
    }

    std::wstring commandLine = CommandLineFrom(words, 2);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // No handles inherited: the child finds the console as any program
    // started from it does.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        Say("orvlog_console_cells: could not run the program: error " +
            std::to_string(GetLastError()) + "\n");
        return 2;
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);

    CONSOLE_SCREEN_BUFFER_INFO after = {};
    GetConsoleScreenBufferInfo(console, &after);
    // What scrolled away meanwhile is lost: the tests write a few lines.
    const SHORT first = after.dwCursorPosition.Y < before.dwCursorPosition.Y
                            ? 0
                            : before.dwCursorPosition.Y;
    const std::vector<std::wstring> rows =
        Rows(console, first, after.dwCursorPosition.Y, after.dwSize.X);
    std::wstring screen;
    for (const std::wstring& row : rows) screen += row + L"\n";

    const bool found = screen.find(expected) != std::wstring::npos;
    std::string report = std::string("console cells: ") + (found ? "found" : "NOT found") + " " +
                         Shown(expected) + "; program exit status " + std::to_string(status) +
                         "\n";
    if (!found) {
        for (const std::wstring& row : rows) report += "  row: " + Shown(row) + "\n";
    }
    Say(report);
    return found ? 0 : 1;
}
