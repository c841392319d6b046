// Counting the heap of this process: while counting is on, every block that
// malloc and its relatives hand out or take back changes the live count by
// its usable size, and the highest live count is kept. Only for
// orv_bench_heap, which replaces the C library's allocator entry points
// with counting ones (glibc).
#pragma once

namespace orvbench::heap {

struct Figures {
    long long live = 0;  // bytes allocated since StartCounting and not freed
    long long peak = 0;  // the highest live count since StartCounting
    long long blocks = 0;  // blocks allocated since StartCounting
};

// Counting on, from zero.
void StartCounting();
// The figures so far; counting goes on.
Figures Now();
// Counting off; the figures of the counted stretch.
Figures StopCounting();

}  // namespace orvbench::heap
