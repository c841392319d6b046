// What the console test programs share: the words of their own command
// line, a command line for the program they run, and a word on the console.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvconsoletest {

// This process's arguments, its own name first, as the wide command line
// has them.
std::vector<std::wstring> CommandLineWords();

// The command line that runs words[first] with the words after it as its
// arguments, each one quoted so that it is read back as it is.
std::wstring CommandLineFrom(const std::vector<std::wstring>& words, std::size_t first);

// ASCII on the console: what a terminal makes of the rest is not the point.
void Say(const std::string& text);

}  // namespace orvconsoletest
