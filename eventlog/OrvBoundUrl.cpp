#include "eventlog/OrvBoundUrl.h"

#include <new>

OrvBoundUrl::Lease OrvBoundUrl::Current() const {
    auto guard = lock_.Lock();
    return Lease(current_);
}

HRESULT OrvBoundUrl::Bind(BSTR url) {
    OrvBstr copy = OrvBstr::Copy(url, SysStringLen(url));
    if (!copy) return E_OUTOFMEMORY;
    std::shared_ptr<const OrvBstr> next;
    try {
        next = std::make_shared<const OrvBstr>(std::move(copy));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The old string is freed here only when no request holds it; otherwise
    // by the last lease, outside the lock.
    std::shared_ptr<const OrvBstr> previous;
    {
        auto guard = lock_.Lock();
        previous = std::move(current_);
        current_ = std::move(next);
    }
    return S_OK;
}
