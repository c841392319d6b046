// The six commands, each on a bound event log.
#pragma once

#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/commands/OrvlogEventSource.h"
#include "tools/orvlog/system/OrvlogConsole.h"
#include "tools/orvlog/system/OrvlogWakeup.h"

#include <memory>

namespace orvlog {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// As a shell reports a program that SIGINT ended: list stopped by Ctrl-C.
constexpr int kExitInterrupted = 130;

// wakeup carries the stop request (Ctrl-C) to list and follow, and the
// subscription's notifications to follow.
int RunCommand(const Options& options, EventSource& source, Console& console,
               const std::shared_ptr<Wakeup>& wakeup);

int RunInfo(const Options& options, EventSource& source, Console& console);
int RunCount(const Options& options, EventSource& source, Console& console);
int RunSize(const Options& options, EventSource& source, Console& console);
int RunClear(const Options& options, EventSource& source, Console& console);
int RunList(const Options& options, EventSource& source, Console& console, Wakeup& wakeup);
// clear --backup: the log into options.backupFile, checked; *saved events.
int BackUpLog(const Options& options, EventSource& source, Console& console,
              unsigned long long* saved);
int RunFollow(const Options& options, EventSource& source, Console& console,
              const std::shared_ptr<Wakeup>& wakeup);

// Writes the failure's message; returns kExitFailure.
int ReportFailure(Console& console, const Failure& failure);

}  // namespace orvlog
