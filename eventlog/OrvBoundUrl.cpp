#include "eventlog/OrvBoundUrl.h"

#include <cwchar>
#include <new>

HRESULT OrvBoundUrl::Bind(const OLECHAR* url) {
    for (const OrvBstr& kept : kept_) {
        if (std::wcscmp(kept.get(), url) == 0) {
            current_.store(kept.get(), std::memory_order_release);
            return S_OK;
        }
    }
    OrvBstr copy = OrvBstr::Copy(url);
    if (!copy) return E_OUTOFMEMORY;
    const BSTR text = copy.get();
    try {
        kept_.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    current_.store(text, std::memory_order_release);
    return S_OK;
}
