// The accessor's bound URL. Requests read it while another thread may re-bind
// the accessor to another log of the same controller. A request leases the
// string for as long as it uses it, and a re-binding drops only the
// binding's own hold, so a string goes when the last request that uses it
// ends: the accessor keeps the bound URL and those still in flight, never
// every URL it was once bound to.
#pragma once

#include "OrvHolders.h"
#include "framework/OrvCriticalSection.h"
#include "platform/OrvPlatform.h"

#include <memory>

class OrvBoundUrl {
public:
    // One URL kept alive while a request uses it.
    class Lease {
    public:
        Lease() = default;
        BSTR get() const { return text_ ? text_->get() : nullptr; }

    private:
        friend class OrvBoundUrl;
        explicit Lease(std::shared_ptr<const OrvBstr> text) : text_(std::move(text)) {}
        std::shared_ptr<const OrvBstr> text_;
    };

    OrvBoundUrl() = default;
    OrvBoundUrl(const OrvBoundUrl&) = delete;
    OrvBoundUrl& operator=(const OrvBoundUrl&) = delete;
    ~OrvBoundUrl() = default;

    // The URL of the last successful binding (null before the first one),
    // held until the lease goes.
    Lease Current() const;

    // Publishes a copy of url, embedded NULs included, as the current
    // binding. Callers serialise Bind among themselves; readers need not.
    // E_OUTOFMEMORY leaves the binding as it was.
    HRESULT Bind(BSTR url);

private:
    // Held only to copy or swap current_, never across a request.
    mutable OrvCriticalSection lock_;
    std::shared_ptr<const OrvBstr> current_;
};
