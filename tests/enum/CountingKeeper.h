// An object whose only use is to be kept alive: it counts the references
// taken and given back, so a test sees exactly who holds it.
#pragma once

#include "platform/OrvPlatform.h"

namespace enumtest {

class CountingKeeper : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++addRefs;
        return static_cast<ULONG>(InterlockedIncrement(&refs));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ++releases;
        return static_cast<ULONG>(InterlockedDecrement(&refs));
    }

    // Lives on the test's stack; the test's own reference is the 1.
    LONG volatile refs = 1;
    long addRefs = 0;
    long releases = 0;
};

}  // namespace enumtest
