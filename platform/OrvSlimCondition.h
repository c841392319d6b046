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

namespace orv {

class SlimCondition {
public:
    using Clock = std::chrono::steady_clock;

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
#ifdef _WIN32
        SlimCondition& condition_;
#else
        std::unique_lock<std::mutex> lock_;
#endif
    };

    // Lets go of a held guard's lock while it lives, for work that must not
    // hold it (a callback, a long computation), and takes it again after.
    class Released {
    public:
        explicit Released(Guard& guard);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        Guard& guard_;
    };

    // With guard held: waits until done() holds or timeout has passed,
    // and says whether done() holds.
    template <typename Done>
    bool WaitFor(Guard& guard, std::chrono::milliseconds timeout, Done done) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            WaitAtMost(guard, left);
        }
        return true;
    }

    // With guard held, one wait, which may end early or without cause: the
    // caller looks at what it waits for again.
    void Wait(Guard& guard);
    void WaitUntil(Guard& guard, Clock::time_point due);

    void WakeOne();
    void WakeAll();

private:
    void WaitAtMost(Guard& guard, std::chrono::milliseconds timeout);

#ifdef _WIN32
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
#else
    std::mutex mutex_;
    std::condition_variable changed_;
#endif
};

#ifdef _WIN32

inline SlimCondition::Guard::Guard(SlimCondition& condition) : condition_(condition) {
    AcquireSRWLockExclusive(&condition_.lock_);
}

inline SlimCondition::Guard::~Guard() { ReleaseSRWLockExclusive(&condition_.lock_); }

inline SlimCondition::Released::Released(Guard& guard) : guard_(guard) {
    ReleaseSRWLockExclusive(&guard_.condition_.lock_);
}

inline SlimCondition::Released::~Released() {
    AcquireSRWLockExclusive(&guard_.condition_.lock_);
}

inline void SlimCondition::Wait(Guard&) {
    SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
}

inline void SlimCondition::WaitUntil(Guard& guard, Clock::time_point due) {
    // Rounded up: a wait that ends just short of its time would only come
    // back to wait again for the rest.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    if (left.count() > 0) WaitAtMost(guard, left);
}

inline void SlimCondition::WaitAtMost(Guard&, std::chrono::milliseconds timeout) {
    constexpr long long kLongest = 0x7FFFFFFF;  // far below INFINITE
    const long long ms = timeout.count() < kLongest ? timeout.count() : kLongest;
    SleepConditionVariableSRW(&changed_, &lock_, static_cast<DWORD>(ms), 0);
}

inline void SlimCondition::WakeOne() { WakeConditionVariable(&changed_); }

inline void SlimCondition::WakeAll() { WakeAllConditionVariable(&changed_); }

#else

inline SlimCondition::Guard::Guard(SlimCondition& condition)
    : lock_(condition.mutex_) {}

inline SlimCondition::Guard::~Guard() = default;

inline SlimCondition::Released::Released(Guard& guard) : guard_(guard) { guard_.lock_.unlock(); }

inline SlimCondition::Released::~Released() { guard_.lock_.lock(); }

inline void SlimCondition::Wait(Guard& guard) { changed_.wait(guard.lock_); }

inline void SlimCondition::WaitUntil(Guard& guard, Clock::time_point due) {
    changed_.wait_until(guard.lock_, due);
}

inline void SlimCondition::WaitAtMost(Guard& guard, std::chrono::milliseconds timeout) {
    changed_.wait_for(guard.lock_, timeout);
}

inline void SlimCondition::WakeOne() { changed_.notify_one(); }

inline void SlimCondition::WakeAll() { changed_.notify_all(); }

#endif

}  // namespace orv
