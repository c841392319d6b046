// What follow waits on: notifications from other threads, stop requests and
// the deadline, in their order of precedence.
#include "tools/orvlog/system/OrvlogWakeup.h"

#include "TestHooks.h"

#include <gtest/gtest.h>

#include <thread>

using orvlog::Wakeup;

namespace {

// A negative ms gives a deadline that has already passed.
Wakeup::Clock::time_point In(int ms) { return Wakeup::Clock::now() + std::chrono::milliseconds(ms); }

TEST(Wakeup, NotificationsBeforeAWaitCountAsOne) {
    Wakeup w;
    w.Notify();
    w.Notify();
    EXPECT_EQ(Wakeup::Reason::Notified, w.Wait(std::nullopt));
    // The first Wait used up both notifications together, so nothing is pending and this one runs
    // to its deadline.
    EXPECT_EQ(Wakeup::Reason::TimedOut, w.Wait(In(20)));
}

TEST(Wakeup, ANotificationFromAnotherThreadEndsTheWait) {
    Wakeup w;
    std::thread t = orvlogtest::WhenReached(orvlog::TestHookPoint::WaitBlocks, [&] { w.Notify(); });
    EXPECT_EQ(Wakeup::Reason::Notified, w.Wait(In(10000)));
    t.join();
}

TEST(Wakeup, StopOutranksAPendingNotification) {
    Wakeup w;
    w.Notify();
    w.Stop();
    EXPECT_EQ(Wakeup::Reason::Stopped, w.Wait(std::nullopt));
    // Unlike a notification, a stop is not used up by the Wait that reports it; with no deadline,
    // this second call could otherwise block for good.
    EXPECT_EQ(Wakeup::Reason::Stopped, w.Wait(std::nullopt));
    EXPECT_TRUE(w.StopRequested());
}

TEST(Wakeup, TheSignalFlagIsSeenWithoutANotification) {
    std::atomic<bool> flag{false};
    Wakeup w(&flag);
    EXPECT_FALSE(w.StopRequested());
    std::thread t = orvlogtest::WhenReached(orvlog::TestHookPoint::WaitBlocks, [&] {
        flag = true;  // as a signal handler does: no lock, no notify
    });
    const auto start = Wakeup::Clock::now();
    EXPECT_EQ(Wakeup::Reason::Stopped, w.Wait(In(10000)));
    // Far below the 10 s deadline: with no notification sent, Wait has to notice the flag by
    // itself while it blocks, not just when its time is up.
    EXPECT_LT(Wakeup::Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_TRUE(w.StopRequested());
    t.join();
}

TEST(Wakeup, APassedDeadline) {
    Wakeup w;
    EXPECT_EQ(Wakeup::Reason::TimedOut, w.Wait(In(-5)));
}

}  // namespace
