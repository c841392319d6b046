// An object created as part of an outer object. What the outer object keeps
// is this wrapper's inner IUnknown, which does not delegate: it answers
// IUnknown with itself, every other interface through the class's interface
// table, and keeps the aggregate's own reference count. The interfaces it
// hands out belong to the contained object and delegate to the outer object.
#pragma once

#include "framework/CAtlModule.h"
#include "framework/CComContainedObject.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvObjectAllocation.h"
#include "platform/OrvPlatform.h"

template <class Base>
class CComAggObject final : public IUnknown {
public:
    explicit CComAggObject(IUnknown* outer) : m_contained(outer) { OrvModuleLock(); }
    CComAggObject(const CComAggObject&) = delete;
    CComAggObject& operator=(const CComAggObject&) = delete;
    ~CComAggObject() {
        m_contained.FinalRelease();
        OrvModuleUnlock();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = InternalRelease();
        if (count == 0) delete this;
        return count;
    }

    // The construction steps that OrvCreateObject runs: the aggregate's count,
    // and the contained object's lock and final construction.
    ULONG InternalAddRef() { return CComMultiThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return CComMultiThreadModel::Decrement(&m_dwRef); }
    HRESULT InitialConstruct() { return m_contained.InitialConstruct(); }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    ORV_OBJECT_ALLOCATION

private:
    LONG volatile m_dwRef = 0;
    CComContainedObject<Base> m_contained;
};
