// Creation of our COM objects in one place: allocation that tests can make
// fail, and the construction steps with their rollback.
#pragma once

#include "platform/OrvAllocationFaults.h"
#include "platform/OrvPlatform.h"

#include <cstddef>
#include <new>

inline void* OrvAllocateObjectMemory(std::size_t size) noexcept {
    if (orv::platform::ConsumeAllocationFault()) return nullptr;
    return ::operator new(size, std::nothrow);
}

inline void OrvFreeObjectMemory(void* p) noexcept { ::operator delete(p); }

// Gives a class the fault-injectable allocation; new returns null on failure.
#define ORV_OBJECT_ALLOCATION                                                          \
    static void* operator new(std::size_t size) noexcept {                             \
        return OrvAllocateObjectMemory(size);                                          \
    }                                                                                  \
    static void operator delete(void* p) noexcept { OrvFreeObjectMemory(p); }

// Allocates an object, initialises its lock and runs its final construction
// with the count held at 1, so that a QueryInterface/Release pair inside the
// construction cannot destroy it; on any failure the object is destroyed.
template <class Object, class... Args>
HRESULT OrvCreateObject(Object** pp, Args&&... args) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    Object* object = new Object(static_cast<Args&&>(args)...);
    if (!object) return E_OUTOFMEMORY;
    object->InternalAddRef();
    HRESULT hr = object->InitialConstruct();
    if (SUCCEEDED(hr)) hr = object->FinalConstruct();
    object->InternalRelease();
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    *pp = object;
    return S_OK;
}
