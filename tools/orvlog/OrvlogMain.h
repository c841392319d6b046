// orvlog as a function: the whole program after the thread has joined the
// multithreaded apartment and the OrvEventLog class can be created. The
// executable's main() and the tests both call it.
#pragma once

#include "tools/orvlog/OrvlogConsole.h"

#include <atomic>
#include <string>
#include <vector>

namespace orvlog {

// args: the words after the program name, UTF-8. stopRequested (may be
// null) is the flag that Ctrl-C sets. Returns the exit status.
int RunOrvlog(const std::vector<std::string>& args, Console& console,
              const std::atomic<bool>* stopRequested);

}  // namespace orvlog
