/*
 * Supplies the function that orvlog calls at its hook points and lets tests decide what happens
 * there. Actions wait in a map guarded by a lock, one for each point, and are taken out when the
 * point is reached. After that the environment is consulted, which serves runs in a separate
 * process.
 */
#include "TestHooks.h"

#include "platform/OrvPlatform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace orvlogtest {

namespace {

using orvlog::TestHookPoint;

std::mutex g_lock;
std::map<TestHookPoint, std::function<void()>> g_actions;

// The action leaves the map under the lock but runs after it is released, so it may itself call
// OnceAt or ClearTestHooks.
std::function<void()> TakeAction(TestHookPoint point) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = g_actions.find(point);
    if (found == g_actions.end()) return nullptr;
    std::function<void()> action = std::move(found->second);
    g_actions.erase(found);
    return action;
}

// What the environment of a process of its own asks for.
void ActOnEnvironment(TestHookPoint point) {
    if (point == TestHookPoint::PositionPending) {
        static const char* const kill = std::getenv("ORVLOG_TEST_KILL_AT_POSITION");
        static unsigned long pending = 0;
        // With the value 2, the first pending position passes and the second ends the process.
        // Text that is no number reads as 0 and never matches.
        if (kill && ++pending == std::strtoul(kill, nullptr, 10)) {
#ifdef _WIN32
            TerminateProcess(GetCurrentProcess(), 255);
#else
            ::kill(getpid(), SIGKILL);
#endif
        }
    }
    if (point == TestHookPoint::AnswerAwaited) {
        static const char* const mark = std::getenv("ORVLOG_TEST_AWAITED_MARK");
        if (std::FILE* file = mark ? std::fopen(mark, "a") : nullptr) {
            // The file is closed after each line, so another process can see it at once.
            std::fputs("awaited\n", file);
            std::fclose(file);
        }
    }
}

}  // namespace

void OnceAt(TestHookPoint point, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(g_lock);
    // An action still waiting at the same point is replaced.
    g_actions[point] = std::move(action);
}

void ClearTestHooks() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_actions.clear();
}

std::thread WhenReached(TestHookPoint point, std::function<void()> action) {
    // std::function needs a copyable callable and a promise cannot be copied, so it is shared. The
    // stored action keeps the last reference: dropping it unrun breaks the promise, which wakes
    // the thread with a future_error.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> signal = reached->get_future();
    OnceAt(point, [reached] { reached->set_value(); });
    return std::thread([signal = std::move(signal), action = std::move(action)]() mutable {
        if (signal.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return;
        try {
            signal.get();
        } catch (const std::future_error&) {
            return;  // forgotten by ClearTestHooks, never reached
        }
        action();
    });
}

}  // namespace orvlogtest

namespace orvlog {

void AtTestHook(TestHookPoint point) {
    if (const std::function<void()> action = orvlogtest::TakeAction(point)) action();
    orvlogtest::ActOnEnvironment(point);
}

}  // namespace orvlog
