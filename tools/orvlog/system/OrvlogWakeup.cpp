/*
 * Lets one thread sleep until another sets a flag under the shared mutex, the polled atomic flag
 * turns true, or the deadline passes.
 */
#include "tools/orvlog/system/OrvlogWakeup.h"

#include "tools/orvlog/system/OrvlogTestHook.h"

namespace orvlog {

namespace {
// How late a stop request from a signal handler may be seen.
constexpr std::chrono::milliseconds kStopPoll(50);
}  // namespace

void Wakeup::Notify() {
    {
        // Without the lock, the flag could change between Wait's check and its sleep, and the
        // wakeup would be missed until the next poll.
        std::lock_guard<std::mutex> lock(mutex_);
        notified_ = true;
    }
    changed_.notify_all();
}

void Wakeup::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Never cleared, so every later Wait returns Stopped at once.
        stopped_ = true;
    }
    changed_.notify_all();
}

bool Wakeup::StopRequested() const {
    if (stopRequested_ && stopRequested_->load()) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

Wakeup::Reason Wakeup::Wait(std::optional<Clock::time_point> deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool blocked = false;
    while (true) {
        if (stopped_ || (stopRequested_ && stopRequested_->load())) return Reason::Stopped;
        if (notified_) {
            notified_ = false;
            return Reason::Notified;
        }
        const Clock::time_point now = Clock::now();
        if (deadline && now >= *deadline) return Reason::TimedOut;
        // A deadline 120 ms away gives sleeps of about 50, 50 and 20 ms.
        Clock::time_point until = now + kStopPoll;
        if (deadline && *deadline < until) until = *deadline;
        // Runs once per Wait, with mutex_ held.
        if (!blocked) AtTestHook(TestHookPoint::WaitBlocks);
        blocked = true;
        changed_.wait_until(lock, until);
    }
}

}  // namespace orvlog
