// The plain (not aggregated) object wrapper: it adds the IUnknown methods to
// a class and holds a count on the module's lock for the object's life.
#pragma once

#include <type_traits>

#include "framework/CAtlModule.h"
#include "framework/OrvObjectAllocation.h"

// The base of the wrapper, which names the base class's own CreateInstance
// (the class factory's IClassFactory::CreateInstance) so that the wrapper's
// static CreateInstance stands beside it instead of hiding it. A base
// without one gets a stand-in that no argument can reach.
template <class Base, class = void>
class OrvCreateInstanceOfBase : public Base {
public:
    using Base::Base;

protected:
    struct NoCreateInstance {};
    static void CreateInstance(NoCreateInstance) = delete;
};

template <class Base>
class OrvCreateInstanceOfBase<Base, std::void_t<decltype(&Base::CreateInstance)>> : public Base {
public:
    using Base::Base;
    using Base::CreateInstance;
};

template <class Base>
class CComObject : public OrvCreateInstanceOfBase<Base> {
public:
    template <class... Args>
    explicit CComObject(Args&&... args)
        : OrvCreateInstanceOfBase<Base>(static_cast<Args&&>(args)...) {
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

    using OrvCreateInstanceOfBase<Base>::CreateInstance;
    // A new object with a reference count of 0, or the failure; a caller that
    // cannot go on deletes it.
    static HRESULT CreateInstance(CComObject<Base>** pp) {
        return OrvCreateObject(pp);
    }

    ORV_OBJECT_ALLOCATION
};
