// The accessor's bound URL. Requests read it without a lock while another
// thread may re-bind the accessor to another log of the same controller, so a
// string once bound is never freed before the accessor goes: a re-binding
// publishes another string, reusing the one kept from an earlier binding to
// the same URL. Memory is therefore bounded by the number of distinct logs
// the client binds to, and a reader always sees one whole URL.
#pragma once

#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <atomic>
#include <vector>

class OrvBoundUrl {
public:
    OrvBoundUrl() = default;
    OrvBoundUrl(const OrvBoundUrl&) = delete;
    OrvBoundUrl& operator=(const OrvBoundUrl&) = delete;
    ~OrvBoundUrl() = default;

    // The URL of the last successful binding, or null.
    BSTR Current() const { return current_.load(std::memory_order_acquire); }

    // Publishes url as the current binding. Callers serialise Bind among
    // themselves; readers need not. E_OUTOFMEMORY leaves the binding as it was.
    HRESULT Bind(const OLECHAR* url);

private:
    std::atomic<BSTR> current_{nullptr};
    // Every string ever bound; growing the vector moves the holders, never
    // the strings that readers may hold.
    std::vector<OrvBstr> kept_;
};
