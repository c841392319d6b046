// The one block that holds an enumerator's records. Every array an
// enumerator copies for itself, or is handed without a batch memory to give
// it back to, comes from here, so that one function frees them all; the
// array of an unpacked batch comes from the same allocator through
// OrvBatchMemory and goes back there.
#pragma once

#include "framework/OrvObjectAllocation.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class T>
constexpr bool OrvElementArrayFits(std::size_t count) noexcept {
    return count <= static_cast<std::size_t>(-1) / sizeof(T);
}

// count zero-filled elements, or null when count * sizeof(T) does not fit the
// address range or the allocation fails. A count of 0 still gives a block of
// its own, so that an empty array can be told apart from none.
template <class T>
T* OrvAllocateElementArray(std::size_t count) noexcept {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>,
                  "the block is raw memory, filled in place");
    if (!OrvElementArrayFits<T>(count)) return nullptr;
    void* block = OrvAllocateObjectMemory(count * sizeof(T));
    if (!block) return nullptr;
    std::memset(block, 0, count * sizeof(T));
    return static_cast<T*>(block);
}

// Frees the block only; its elements must have been destroyed before.
template <class T>
void OrvFreeElementArray(T* block) noexcept {
    OrvFreeObjectMemory(block);
}
