/*
 * Splits this process's command line into words, joins words into a quoted command line for a
 * child process, and writes text straight to the console. The three functions share no state.
 */
#include "ConsoleTestSupport.h"

#include <shellapi.h>

#include <memory>

namespace orvconsoletest {

namespace {

struct LocalMemoryFree {
    void operator()(LPWSTR* words) const { LocalFree(words); }
};

// Quoted as CommandLineToArgvW reads it: backslashes count only before a
// quote.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three, so the quote stays text; before a letter it
        // stays one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote comes next, so trailing backslashes are doubled or they would escape it.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::vector<std::wstring> CommandLineWords() {
    int count = 0;
    // One LocalFree releases the array and its strings, so the words are copied out first.
    const std::unique_ptr<LPWSTR, LocalMemoryFree> words(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!words) return {};
    return std::vector<std::wstring>(words.get(), words.get() + count);
}

std::wstring CommandLineFrom(const std::vector<std::wstring>& words, std::size_t first) {
    std::wstring line;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (i > first) line += L' ';
        line += Quoted(words[i]);
    }
    return line;
}

void Say(const std::string& text) {
    DWORD written = 0;
    WriteConsoleA(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                  &written, nullptr);
}

}  // namespace orvconsoletest
