// Critical sections, interlocked operations and per-thread state.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "OtherThread.h"
#include "platform/OrvPlatform.h"

namespace {

using orv::test::OnOtherThread;

TEST(CriticalSection, IsRecursiveForItsOwner) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_EQ(TryEnterCriticalSection(&cs), TRUE);
  EXPECT_EQ(OnOtherThread([&] { return TryEnterCriticalSection(&cs); }), FALSE);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_EQ(OnOtherThread([&] { return TryEnterCriticalSection(&cs); }), FALSE);
  LeaveCriticalSection(&cs);
  // Released completely: another thread can take (and give back) the lock.
  EXPECT_EQ(OnOtherThread([&] {
              const BOOL got = TryEnterCriticalSection(&cs);
              if (got) LeaveCriticalSection(&cs);
              return got;
            }),
            TRUE);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, SpinCountVariantSucceeds) {
  CRITICAL_SECTION cs;
  EXPECT_NE(InitializeCriticalSectionAndSpinCount(&cs, 4000), FALSE);
  EnterCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, SerialisesThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;  // deliberately not atomic: the lock must protect it
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValuesAreWindows) {
  LONG volatile v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);   // the new value
  EXPECT_EQ(InterlockedDecrement(&v), 5);   // the new value
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);  // the old value
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);  // matched: swapped
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedCompareExchange(&v, 2, 9), 1);  // did not match
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 1);  // the old value
  EXPECT_EQ(v, 11);
  v = INT_MAX;  // LONG_MAX is the host long natively
  EXPECT_EQ(InterlockedIncrement(&v), INT_MIN);  // 32-bit wrap, like the processor's
  v = 0;
  EXPECT_EQ(InterlockedDecrement(&v), -1);
}

TEST(Interlocked, PointerVariants) {
  int a = 0, b = 0;
  PVOID volatile p = &a;
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), static_cast<PVOID>(&a));
  EXPECT_EQ(p, static_cast<PVOID>(&b));
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), static_cast<PVOID>(&b));
  EXPECT_EQ(p, static_cast<PVOID>(&b));
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), static_cast<PVOID>(&b));
  EXPECT_EQ(p, static_cast<PVOID>(&a));
}

TEST(Interlocked, CountsExactlyUnderContention) {
  LONG volatile counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) InterlockedIncrement(&counter);
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(counter, 80000);
}

// Both threads set their value, then both read it back. Only atomics are
// used in between: any other call may change the last error itself (thread
// creation and joining do, on Windows).
TEST(ThreadState, LastErrorIsPerThread) {
  std::atomic<int> step{0};
  DWORD seenByWorker = 0, seenByMain = 0;
  std::thread worker([&] {
    SetLastError(42);
    step = 1;
    while (step != 2) {
    }
    seenByWorker = GetLastError();
  });
  while (step != 1) {
  }
  SetLastError(1234);
  step = 2;
  seenByMain = GetLastError();
  worker.join();
  EXPECT_EQ(seenByWorker, 42u);
  EXPECT_EQ(seenByMain, 1234u);
}

TEST(ThreadState, ThreadIdsDiffer) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_NE(OnOtherThread([] { return GetCurrentThreadId(); }), mine);
}

TEST(ThreadState, SleepAdvancesTheTickCount) {
  const DWORD before = GetTickCount();
  Sleep(60);
  const DWORD elapsed = GetTickCount() - before;  // unsigned: survives the wrap
  EXPECT_GE(elapsed, 30u);  // the tick is coarse on Windows (10-16 ms)
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
