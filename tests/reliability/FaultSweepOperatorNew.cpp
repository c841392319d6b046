// Plain new in the sweep's process takes part in the fault count: every
// form of operator new first asks the platform's fault injection, so that
// the k-th allocation of the thread under test fails whether it is task
// memory, a BSTR, a COM object or a block from new. The throwing forms then
// throw std::bad_alloc, the nothrow forms return null, as a real exhaustion
// does. Every form of operator delete is replaced with them, so that each
// block goes back to the allocator it came from, sanitizers included.
#include "platform/OrvAllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

void* AllocateOrNull(std::size_t size) noexcept {
    if (orv::platform::ConsumeAllocationFault()) return nullptr;
    return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
    void* block = AllocateOrNull(size);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
