// An outer object for aggregation tests: it lives on the stack, counts the
// AddRef and Release calls that reach it and records every QueryInterface.
// Like any outer object it answers IUnknown itself and hands every other
// request to the inner object it holds.
#pragma once

#include "platform/OrvPlatform.h"

#include <vector>

namespace orvtest {

class CountingOuter : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        asked.push_back(iid);
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++addRefs;
        return static_cast<ULONG>(++refs);
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ++releases;
        return static_cast<ULONG>(--refs);
    }

    IUnknown* inner = nullptr;  // set by the test; released by the test
    LONG refs = 1;              // the test's own reference
    int addRefs = 0;
    int releases = 0;
    std::vector<IID> asked;
};

}  // namespace orvtest
