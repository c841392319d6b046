#include "eventlog/OrvBoundUrl.h"

#include "OrvHolders.h"

#include <cwchar>
#include <new>

OrvBoundUrl::~OrvBoundUrl() {
    while (kept_) {
        Kept* next = kept_->next;
        SysFreeString(kept_->text);
        delete kept_;
        kept_ = next;
    }
}

HRESULT OrvBoundUrl::Bind(const OLECHAR* url) {
    for (Kept* k = kept_; k; k = k->next) {
        if (std::wcscmp(k->text, url) == 0) {
            current_.store(k->text, std::memory_order_release);
            return S_OK;
        }
    }
    OrvBstr copy = OrvBstr::Copy(url);
    if (!copy) return E_OUTOFMEMORY;
    Kept* node = new (std::nothrow) Kept{copy.get(), kept_};
    if (!node) return E_OUTOFMEMORY;
    kept_ = node;
    current_.store(copy.release(), std::memory_order_release);
    return S_OK;
}
