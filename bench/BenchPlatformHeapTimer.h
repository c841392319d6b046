// Timing the platform's heap as a module of this process calls it: the
// module's imports of the task allocator (CoTaskMem*), of the BSTR
// functions (SysAllocString*, SysReAllocString*, SysFreeString), of the C
// runtime's allocator (malloc, calloc, realloc, free: operator new ends
// there) and of the process heap (HeapAlloc, HeapReAlloc, HeapFree) are
// pointed at wrappers that read the time-stamp counter before and after
// each call. The whole call is timed, the runtime's string cache included.
// Only for orv_bench_wine (win32).
#pragma once
#include "platform/OrvPlatform.h"

namespace orvbench::platform_heap {

enum Family { kTaskMemory, kBstr, kCRuntime, kProcessHeap, kFamilies };

const char* FamilyName(Family family);

// Calls and time-stamp ticks in each family since the process began.
struct Figures {
    unsigned long long calls[kFamilies] = {};
    unsigned long long ticks[kFamilies] = {};
};

// Points the module's imports of the functions above at the wrappers;
// returns how many import slots it changed.
int Route(HMODULE module);
// Points them back at the platform's own functions.
void Unroute(HMODULE module);

Figures Now();
// Adds what happened between earlier and later to *into.
void AddSpan(Figures* into, const Figures& earlier, const Figures& later);

unsigned long long Ticks();
// What a timed call reports beyond the call itself: the ticks between two
// back-to-back counter reads, on average.
double TicksOfAnEmptyBracket();

}  // namespace orvbench::platform_heap
