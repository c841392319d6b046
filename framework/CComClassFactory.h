// The class factory of a class of the object map: it hands out instances
// through the class's instance creator and carries the server locks.
#pragma once

#include "framework/CAtlModule.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvCreator.h"
#include "framework/OrvInterfaceTable.h"
#include "platform/OrvPlatform.h"

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    explicit CComClassFactory(OrvInstanceCreatorFunction createInstance)
        : m_pfnCreateInstance(createInstance) {}

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            ORV_INTERFACE_ENTRY(IClassFactory),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        // An outer object can only hold the inner IUnknown of its part.
        if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObject);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override {
        if (fLock) {
            OrvModuleLock();
        } else {
            OrvModuleUnlock();
        }
        return S_OK;
    }

private:
    const OrvInstanceCreatorFunction m_pfnCreateInstance;
};
