// A lock and a condition on it that wait and wake within the process. On
// Windows the C++ library's condition variable of mingw-w64 waits on a
// semaphore, and under Wine each wait and each wake of one is a round trip
// to the Wine server: for a request answered on another thread that cost
// more than reading the events of a batch of 1,000. The system's slim
// reader/writer lock and condition variable wait in the process instead.
// Natively the C++ library's, which already do.
#pragma once

#include "platform/OrvPlatform.h"

#include <chrono>

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace orvlog {

class SlimCondition {
public:
    SlimCondition() = default;
    SlimCondition(const SlimCondition&) = delete;
    SlimCondition& operator=(const SlimCondition&) = delete;

    // Holds the lock while it lives.
    class Guard {
    public:
        explicit Guard(SlimCondition& condition);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        friend class SlimCondition;
        SlimCondition& condition_;
#ifndef _WIN32
        std::unique_lock<std::mutex> lock_;
#endif
    };

    // With guard held: waits until done() holds or timeout has passed,
    // and says whether done() holds.
    template <typename Done>
    bool WaitFor(Guard& guard, std::chrono::milliseconds timeout, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            WaitAtMost(guard, left);
        }
        return true;
    }
    void WakeAll();

private:
    // One wait, which may end early or without cause.
    void WaitAtMost(Guard& guard, std::chrono::milliseconds timeout);

#ifdef _WIN32
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
#else
    std::mutex mutex_;
    std::condition_variable changed_;
#endif
};

}  // namespace orvlog
