// glibc lets a program replace malloc, free, calloc, realloc and the
// aligned allocators; the replacements here forward to the C library's own
// entry points and count usable sizes while counting is on. Every path of
// the process allocates through them, so the counts take in the task
// allocator, the BSTRs and operator new alike.
#include "bench/BenchHeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace orvbench::heap {

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
std::atomic<long long> g_blocks{0};

void Added(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const long long live =
        g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
        static_cast<long long>(malloc_usable_size(p));
    ++g_blocks;
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

void Removed(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

void StartCounting() {
    g_live = 0;
    g_peak = 0;
    g_blocks = 0;
    g_counting = true;
}

Figures Now() { return Figures{g_live.load(), g_peak.load(), g_blocks.load()}; }

Figures StopCounting() {
    g_counting = false;
    return Now();
}

}  // namespace orvbench::heap

using orvbench::heap::Added;
using orvbench::heap::Removed;

extern "C" {

void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    Added(p);
    return p;
}

void free(void* p) {
    Removed(p);
    __libc_free(p);
}

void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    Added(p);
    return p;
}

void* realloc(void* p, std::size_t size) {
    Removed(p);
    void* moved = __libc_realloc(p, size);
    // A failed realloc leaves the old block as it was.
    Added(moved ? moved : (size ? p : nullptr));
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    Added(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
