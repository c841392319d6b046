// Allocation fault injection and accounting, for tests of the native build.
//
// Every counted allocation (CoTaskMemAlloc/CoTaskMemRealloc, each
// SysAlloc*/SysReAlloc*, the BSTR copy in VariantCopy, and the framework's
// creation of COM objects) calls ConsumeAllocationFault() first and fails
// when it returns true. A test arms its own thread, so that other threads
// (a simulator's worker, say) keep allocating normally.
//
// On Windows the real runtime allocates, so nothing can be injected: the
// functions exist, do nothing and AllocationFaultsSupported() is false, which
// lets a test GTEST_SKIP.
#pragma once

namespace orv::platform {

#ifndef _WIN32

// Arms the calling thread: its k-th counted allocation from now (1-based)
// fails. 0 disarms. The fault fires once; later allocations succeed.
void FailAllocationAfter(unsigned long k);
// The calling thread's counted allocations since ResetAllocationCount().
unsigned long CountedAllocations();
void ResetAllocationCount();
// Counts one allocation of the calling thread; true when it must fail.
bool ConsumeAllocationFault();
// Process-wide numbers of blocks currently allocated.
long LiveTaskMemoryBlocks();
long LiveBstrs();
constexpr bool AllocationFaultsSupported() { return true; }

#else

inline void FailAllocationAfter(unsigned long) {}
inline unsigned long CountedAllocations() { return 0; }
inline void ResetAllocationCount() {}
inline bool ConsumeAllocationFault() { return false; }
inline long LiveTaskMemoryBlocks() { return 0; }
inline long LiveBstrs() { return 0; }
constexpr bool AllocationFaultsSupported() { return false; }

#endif

}  // namespace orv::platform
