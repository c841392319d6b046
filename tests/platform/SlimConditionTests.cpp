// The lock and condition that wait within the process: a waiter is woken by
// a change made under the lock, a time-out ends a wait that nothing ends,
// and a released guard lets others in until it takes the lock back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/OrvSlimCondition.h"

namespace {

using orv::SlimCondition;
using namespace std::chrono_literals;

TEST(SlimCondition, WakeOneEndsAWaitWithoutTimeOut) {
  SlimCondition condition;
  bool ready = false;
  std::atomic<bool> waiting{false};
  std::atomic<bool> sawReady{false};
  std::thread waiter([&] {
    SlimCondition::Guard guard(condition);
    waiting = true;
    while (!ready) condition.Wait(guard);
    sawReady = true;
  });
  while (!waiting) std::this_thread::yield();
  {
    SlimCondition::Guard guard(condition);  // the waiter is in Wait now
    ready = true;
    condition.WakeOne();
  }
  waiter.join();
  EXPECT_TRUE(sawReady);
}

TEST(SlimCondition, WaitForEndsAtItsTimeOutOrWhenDone) {
  SlimCondition condition;
  bool done = false;
  {
    SlimCondition::Guard guard(condition);
    const auto start = SlimCondition::Clock::now();
    EXPECT_FALSE(condition.WaitFor(guard, 50ms, [&] { return done; }));
    // Gives up once less than a millisecond is left.
    EXPECT_GE(SlimCondition::Clock::now() - start, 49ms);
  }
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    SlimCondition::Guard guard(condition);
    done = true;
    condition.WakeAll();
  });
  {
    SlimCondition::Guard guard(condition);
    const auto start = SlimCondition::Clock::now();
    EXPECT_TRUE(condition.WaitFor(guard, 60s, [&] { return done; }));
    EXPECT_LT(SlimCondition::Clock::now() - start, 30s);
  }
  setter.join();
}

TEST(SlimCondition, WaitUntilADueTimePassedReturnsAtOnce) {
  SlimCondition condition;
  SlimCondition::Guard guard(condition);
  const auto start = SlimCondition::Clock::now();
  condition.WaitUntil(guard, start - 1s);
  EXPECT_LT(SlimCondition::Clock::now() - start, 1s);
}

TEST(SlimCondition, ReleasedLetsOthersInAndTakesTheLockBack) {
  SlimCondition condition;
  int value = 0;
  std::atomic<bool> otherIn{false};
  SlimCondition::Guard guard(condition);
  {
    SlimCondition::Released unlocked(guard);
    // Would never end if the lock were still held.
    std::thread other([&] {
      SlimCondition::Guard otherGuard(condition);
      value = 1;
    });
    other.join();
  }
  EXPECT_EQ(value, 1);
  std::thread blocked([&] {
    SlimCondition::Guard otherGuard(condition);
    otherIn = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(otherIn) << "the lock was not taken back";
  {
    SlimCondition::Released unlocked(guard);
    blocked.join();
  }
  EXPECT_TRUE(otherIn);
}

}  // namespace
