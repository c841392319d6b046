// Nothing is thrown across an interface: every method of the simulator's
// objects runs its body through Guarded, which turns an exception of the
// standard library (out of memory, above all) into an HRESULT.
#pragma once

#include "platform/OrvPlatform.h"

#include <new>

namespace orvsim {

template <class Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace orvsim
