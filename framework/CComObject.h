// The plain (not aggregated) object wrapper: it adds the IUnknown methods to
// a class and holds a count on the module's lock for the object's life.
#pragma once

#include "framework/CAtlModule.h"
#include "framework/OrvObjectAllocation.h"

template <class Base>
class CComObject : public Base {
public:
    template <class... Args>
    explicit CComObject(Args&&... args) : Base(static_cast<Args&&>(args)...) {
        OrvModuleLock();
    }
    virtual ~CComObject() {
        this->FinalRelease();
        OrvModuleUnlock();
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = this->InternalRelease();
        if (count == 0) delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->_InternalQueryInterface(iid, ppv);
    }

    // A new object with a reference count of 0, or the failure; a caller that
    // cannot go on deletes it.
    static HRESULT CreateInstance(CComObject<Base>** pp) {
        return OrvCreateObject(pp);
    }

    ORV_OBJECT_ALLOCATION
};
