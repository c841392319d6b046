// The tests' side of orvlog's test hooks (tools/orvlog/system/OrvlogTestHook.h).
//
// In-process, a test sets an action for a moment. In a process of its own,
// the test build of orvlog (orvlog_with_test_hooks) acts as its environment
// says:
//   ORVLOG_TEST_KILL_AT_POSITION=<n>  the n-th time a position is pending,
//                                     the process ends at once, as a hard
//                                     kill from outside ends it;
//   ORVLOG_TEST_AWAITED_MARK=<file>   each time an answer is awaited, a
//                                     line is added to the file.
#pragma once

#include "tools/orvlog/system/OrvlogTestHook.h"

#include <functional>
#include <thread>

namespace orvlogtest {

// Runs action on orvlog's own thread the next time orvlog reaches point,
// then forgets it; orvlog goes on once the action returns. At WaitBlocks
// the wait's lock is held: the action must not call that Wakeup.
void OnceAt(orvlog::TestHookPoint point, std::function<void()> action);
// Forgets every action that has not run.
void ClearTestHooks();

// A thread that runs action once orvlog next reaches point, while orvlog
// goes on: at WaitBlocks, while follow really waits. When orvlog does not
// get there within 30 s the action does not run, and the test fails on
// what is missing.
std::thread WhenReached(orvlog::TestHookPoint point, std::function<void()> action);

}  // namespace orvlogtest
