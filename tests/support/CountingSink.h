// A subscription sink owned by the test (on its stack) that counts its
// references, so that a test can see every one given back.
#pragma once

#include "connection/OrvConnection.h"

#include <atomic>

namespace orvtest {

class CountingSink : public IOrvEventSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvEventSink)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IOrvEventSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams*) override { return S_OK; }

    std::atomic<long> refs{1};  // the test's own
};

}  // namespace orvtest
