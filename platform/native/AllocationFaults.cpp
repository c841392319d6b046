#include <atomic>

#include "platform/OrvAllocationFaults.h"
#include "platform/native/AllocationAccounting.h"

namespace orv::platform {
namespace {

// Per thread: a test arms only the thread it drives.
thread_local unsigned long t_countedAllocations = 0;
thread_local unsigned long t_failAt = 0;  // absolute count that fails; 0 = disarmed

// Process-wide, because a block may be freed on another thread than the one
// that allocated it.
std::atomic<long> g_liveTaskMemoryBlocks{0};
std::atomic<long> g_liveBstrs{0};

}  // namespace

void FailAllocationAfter(unsigned long k) {
  t_failAt = k == 0 ? 0 : t_countedAllocations + k;
}

unsigned long CountedAllocations() { return t_countedAllocations; }

void ResetAllocationCount() {
  // Keep an armed fault at the same distance from now.
  if (t_failAt != 0) t_failAt -= t_countedAllocations;
  t_countedAllocations = 0;
}

bool ConsumeAllocationFault() {
#ifdef ORV_NO_ALLOCATION_ACCOUNTING
  return false;
#endif
  ++t_countedAllocations;
  if (t_failAt != 0 && t_countedAllocations == t_failAt) {
    t_failAt = 0;
    return true;
  }
  return false;
}

long LiveTaskMemoryBlocks() { return g_liveTaskMemoryBlocks.load(); }
long LiveBstrs() { return g_liveBstrs.load(); }

namespace detail {
#ifdef ORV_NO_ALLOCATION_ACCOUNTING
void AddLiveTaskMemoryBlocks(long) {}
void AddLiveBstrs(long) {}
#else
void AddLiveTaskMemoryBlocks(long delta) { g_liveTaskMemoryBlocks += delta; }
void AddLiveBstrs(long delta) { g_liveBstrs += delta; }
#endif
}  // namespace detail

}  // namespace orv::platform
