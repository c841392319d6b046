// orvlog as a function: the whole program after the thread has joined the
// multithreaded apartment and the OrvEventLog class can be created. The
// executable's main() and the tests both call it.
#pragma once

#include "tools/orvlog/system/OrvlogConsole.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace orvlog {

// args: the words after the program name, UTF-8. stopRequested (may be
// null) is the flag that Ctrl-C sets. commandDone (may be empty) is called
// with the exit status as soon as the command has ended, before the
// component and the log are let go of, which can take a while for a large
// log. Returns the exit status.
int RunOrvlog(const std::vector<std::string>& args, Console& console,
              const std::atomic<bool>* stopRequested,
              const std::function<void(int status)>& commandDone = {});

}  // namespace orvlog
