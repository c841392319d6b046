// What follow waits on: a notification that the log has new events, a stop
// request, or the end of --for. Notifications arrive on whatever thread the
// connection component delivers them; several before the next wait count as
// one, because one read from the last mark fetches everything new.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace orvlog {

class Wakeup {
public:
    using Clock = std::chrono::steady_clock;
    enum class Reason { Notified, Stopped, TimedOut };

    // stopRequested, when given, is a flag that a signal handler sets; it is
    // looked at every few milliseconds, since a handler may not take locks.
    explicit Wakeup(const std::atomic<bool>* stopRequested = nullptr)
        : stopRequested_(stopRequested) {}

    void Notify();
    void Stop();
    // A stop request outranks a pending notification, and both outrank the
    // deadline. Consumes the notification it reports.
    Reason Wait(std::optional<Clock::time_point> deadline);
    bool StopRequested() const;

private:
    const std::atomic<bool>* stopRequested_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool notified_ = false;
    bool stopped_ = false;
};

}  // namespace orvlog
