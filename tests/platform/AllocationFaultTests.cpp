// Fault injection and block accounting of the native platform. Under Wine
// the real runtime allocates and nothing can be injected: these tests skip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/OrvAllocationFaults.h"
#include "platform/OrvPlatform.h"

namespace {

using orv::platform::ConsumeAllocationFault;
using orv::platform::CountedAllocations;
using orv::platform::FailAllocationAfter;
using orv::platform::LiveBstrs;
using orv::platform::LiveTaskMemoryBlocks;
using orv::platform::ResetAllocationCount;

// Each test runs between two readings of the live BSTR and task-memory counts, so a test must free
// whatever it allocated, also on the paths where an allocation was made to fail. The skip in SetUp
// returns before the first reading.
class AllocationFaults : public testing::Test {
 protected:
  void SetUp() override {
    if (!orv::platform::AllocationFaultsSupported())
      GTEST_SKIP() << "allocation faults cannot be injected into the Windows runtime";
    // The tests compare CountedAllocations with absolute numbers, so the count has to start from
    // zero in each of them.
    ResetAllocationCount();
    bstrsBefore_ = LiveBstrs();
    blocksBefore_ = LiveTaskMemoryBlocks();
  }
  void TearDown() override {
    // Disarmed first, so that a fault a test armed but never reached cannot fail an allocation of
    // a later test on this thread.
    FailAllocationAfter(0);
    // TearDown also runs after a skip, when no baseline was read.
    if (!orv::platform::AllocationFaultsSupported()) return;
    EXPECT_EQ(LiveBstrs(), bstrsBefore_) << "a BSTR leaked";
    EXPECT_EQ(LiveTaskMemoryBlocks(), blocksBefore_) << "a task-memory block leaked";
  }
  long bstrsBefore_ = 0;
  long blocksBefore_ = 0;
};

TEST_F(AllocationFaults, TheKthAllocationFailsOnce) {
  FailAllocationAfter(3);
  BSTR first = SysAllocString(L"1");
  BSTR second = SysAllocString(L"2");
  BSTR third = SysAllocString(L"3");
  BSTR fourth = SysAllocString(L"4");
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  // The failed third attempt is counted too: three successes and one failure make 4.
  EXPECT_EQ(CountedAllocations(), 4u);
  SysFreeString(first);
  SysFreeString(second);
  SysFreeString(fourth);
}

TEST_F(AllocationFaults, ZeroDisarms) {
  FailAllocationAfter(1);
  FailAllocationAfter(0);
  void* block = CoTaskMemAlloc(16);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
}

TEST_F(AllocationFaults, ArmingIsPerThread) {
  FailAllocationAfter(1);
  bool otherThreadAllocated = false;
  std::thread other([&] {
    BSTR b = SysAllocString(L"other");
    otherThreadAllocated = b != nullptr;
    SysFreeString(b);
  });
  other.join();
  EXPECT_TRUE(otherThreadAllocated);
  EXPECT_EQ(CountedAllocations(), 0u);  // the other thread's allocation is not ours
  // The fault armed at the top is still waiting on this thread, which shows that the other
  // thread's allocation did not use it up.
  EXPECT_EQ(SysAllocString(L"mine"), nullptr);
}

// The hook allocates nothing itself: each call counts as one attempt, and true tells the caller to
// fail it. Armed with 2, the calls give false, true, false, and the count ends at 3.
TEST_F(AllocationFaults, FrameworkHookCountsAndFails) {
  FailAllocationAfter(2);
  EXPECT_FALSE(ConsumeAllocationFault());
  EXPECT_TRUE(ConsumeAllocationFault());
  EXPECT_FALSE(ConsumeAllocationFault());
  EXPECT_EQ(CountedAllocations(), 3u);
}

// How many counted allocations each operation makes: one per block it
// allocates, none for what allocates nothing.
struct CountCase {
  const char* name;
  unsigned long expected;
  // A plain function pointer, so the lambdas capture nothing and each must create and free its own
  // blocks.
  void (*run)();
};

const CountCase kCountCases[] = {
    {"SysAllocString", 1, [] { SysFreeString(SysAllocString(L"x")); }},
    {"SysAllocString(NULL)", 0, [] { SysFreeString(SysAllocString(nullptr)); }},
    {"SysAllocStringLen(NULL, n)", 1, [] { SysFreeString(SysAllocStringLen(nullptr, 3)); }},
    {"SysAllocStringByteLen", 1, [] { SysFreeString(SysAllocStringByteLen("ab", 2)); }},
    {"SysReAllocString", 2,
     [] {
       BSTR b = SysAllocString(L"a");
       // The string allocated above is part of the expected 2: one for "a", one for its
       // replacement. The call stores the new string in b, so the free below releases that one.
       SysReAllocString(&b, L"bcd");
       SysFreeString(b);
     }},
    {"SysReAllocStringLen", 2,
     [] {
       BSTR b = SysAllocString(L"a");
       SysReAllocStringLen(&b, nullptr, 8);
       SysFreeString(b);
     }},
    {"VariantCopy of a BSTR", 2,
     [] {
       VARIANT src, dst;
       VariantInit(&src);
       VariantInit(&dst);
       src.vt = VT_BSTR;
       src.bstrVal = SysAllocString(L"v");
       VariantCopy(&dst, &src);
       VariantClear(&dst);
       VariantClear(&src);
     }},
    {"VariantCopy of an I4", 0,
     [] {
       VARIANT src, dst;
       VariantInit(&src);
       VariantInit(&dst);
       src.vt = VT_I4;
       src.lVal = 1;
       // No VariantClear follows, since a VT_I4 value owns no memory.
       VariantCopy(&dst, &src);
     }},
    {"CoTaskMemAlloc", 1, [] { CoTaskMemFree(CoTaskMemAlloc(8)); }},
    {"CoTaskMemRealloc(NULL, n)", 1, [] { CoTaskMemFree(CoTaskMemRealloc(nullptr, 8)); }},
    {"CoTaskMemRealloc grow", 2, [] { CoTaskMemFree(CoTaskMemRealloc(CoTaskMemAlloc(8), 64)); }},
    {"CoTaskMemRealloc(p, 0)", 1, [] { CoTaskMemRealloc(CoTaskMemAlloc(8), 0); }},
    {"VariantClear of a BSTR frees only", 1,
     [] {
       VARIANT v;
       VariantInit(&v);
       v.vt = VT_BSTR;
       v.bstrVal = SysAllocString(L"f");
       VariantClear(&v);
     }},
};

TEST_F(AllocationFaults, EachOperationCountsItsAllocations) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.name);
    // The count adds up across calls, so without a reset for each case the earlier cases would be
    // included.
    ResetAllocationCount();
    c.run();
    EXPECT_EQ(CountedAllocations(), c.expected);
  }
}

TEST_F(AllocationFaults, FailedReallocLeavesTheBstrIntact) {
  BSTR b = SysAllocString(L"keep");
  // Armed only once b exists, so the fault falls on the reallocation. It fires once, and the
  // second reallocation below succeeds.
  FailAllocationAfter(1);
  EXPECT_EQ(SysReAllocString(&b, L"replacement"), FALSE);
  EXPECT_EQ(std::wstring(b), L"keep");
  EXPECT_EQ(SysReAllocStringLen(&b, L"abc", 3), TRUE);
  EXPECT_EQ(std::wstring(b), L"abc");
  SysFreeString(b);
}

TEST_F(AllocationFaults, FailedTaskMemReallocKeepsTheBlock) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abc", 4);
  FailAllocationAfter(1);
  // The result is not stored in block: after a failed reallocation the old block still belongs to
  // the caller, stays in the live count and has to be freed.
  EXPECT_EQ(CoTaskMemRealloc(block, 1024), nullptr);
  EXPECT_STREQ(block, "abc");
  EXPECT_EQ(LiveTaskMemoryBlocks(), blocksBefore_ + 1);
  CoTaskMemFree(block);
}

TEST_F(AllocationFaults, FailedTaskMemAlloc) {
  FailAllocationAfter(1);
  EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
  EXPECT_EQ(LiveTaskMemoryBlocks(), blocksBefore_);
}

TEST_F(AllocationFaults, VariantCopyReportsOutOfMemory) {
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocString(L"copy me");
  // The source string is already allocated, so the next allocation is the copy's own.
  FailAllocationAfter(1);
  EXPECT_EQ(VariantCopy(&dst, &src), E_OUTOFMEMORY);
  EXPECT_EQ(dst.vt, VT_BSTR);
  EXPECT_EQ(dst.bstrVal, nullptr);  // cleared safely below
  EXPECT_EQ(VariantClear(&dst), S_OK);
  EXPECT_EQ(VariantClear(&src), S_OK);
}

TEST_F(AllocationFaults, LiveCountsFollowAllocationAndRelease) {
  BSTR b = SysAllocString(L"live");
  void* block = CoTaskMemAlloc(1);
  EXPECT_EQ(LiveBstrs(), bstrsBefore_ + 1);
  EXPECT_EQ(LiveTaskMemoryBlocks(), blocksBefore_ + 1);
  SysFreeString(b);
  CoTaskMemFree(block);
  EXPECT_EQ(LiveBstrs(), bstrsBefore_);
  EXPECT_EQ(LiveTaskMemoryBlocks(), blocksBefore_);
}

// Armed with 2, the first call leaves a distance of one. The reset clears the count but not that
// distance, so the very next call fails; a fault tied to the count's value would come later.
TEST_F(AllocationFaults, ResetKeepsAnArmedFaultAtTheSameDistance) {
  FailAllocationAfter(2);
  EXPECT_FALSE(ConsumeAllocationFault());
  ResetAllocationCount();
  EXPECT_EQ(CountedAllocations(), 0u);
  EXPECT_TRUE(ConsumeAllocationFault());
}

}  // namespace
