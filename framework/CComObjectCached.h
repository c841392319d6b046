// The wrapper of the class factory that the module caches. The module's own
// reference must not keep the module loaded, so only client references count
// on the module's lock: the step from 1 to 2 references raises it, the step
// back from 2 to 1 lowers it. At 0, which only the module's release at
// shut-down reaches, the object is destroyed.
#pragma once

#include <utility>

#include "framework/CAtlModule.h"
#include "framework/OrvObjectAllocation.h"

template <class Base>
class CComObjectCached : public Base {
public:
    template <class... Args>
    explicit CComObjectCached(Args&&... args) : Base(std::forward<Args>(args)...) {}
    virtual ~CComObjectCached() { this->FinalRelease(); }

    ULONG STDMETHODCALLTYPE AddRef() override {
        const ULONG count = this->InternalAddRef();
        if (count == 2) OrvModuleLock();
        return count;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = this->InternalRelease();
        if (count == 0) {
            delete this;
        } else if (count == 1) {
            OrvModuleUnlock();
        }
        return count;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->_InternalQueryInterface(iid, ppv);
    }

    ORV_OBJECT_ALLOCATION
};
