// The IUnknown part of orvlog's two small COM objects, the result callback
// and the subscription sink: one interface besides IUnknown, a thread-safe
// reference count (the connection component calls them from its own
// threads), and deletion at the last Release.
#pragma once

#include "platform/OrvPlatform.h"

#include <atomic>

namespace orvlog {

template <class Interface, const IID* InterfaceId>
class SingleInterfaceObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, *InterfaceId)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    SingleInterfaceObject() = default;
    virtual ~SingleInterfaceObject() = default;

private:
    std::atomic<ULONG> references_{1};  // the creator's
};

}  // namespace orvlog
