// Ctrl-C: the first one asks orvlog to stop (follow unsubscribes and ends,
// list ends after the current batch); a second one ends the process at
// once, for when the controller does not answer.
#pragma once

#include <atomic>

namespace orvlog {

// Installs the handler (a console control handler on Windows, SIGINT and
// SIGTERM elsewhere) and returns the flag that it sets.
const std::atomic<bool>* InstallStopHandler();

}  // namespace orvlog
