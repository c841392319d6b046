// The creator functions: every object of ours comes to life through
// OrvCreateInstance, which builds it with OrvCreateObject (allocation, object
// lock, final construction, rollback) and hands out the interface asked for,
// or destroys the new object again when it does not have it.
#pragma once

#include <utility>

#include "framework/CComAggObject.h"
#include "framework/CComObject.h"
#include "framework/OrvObjectAllocation.h"
#include "framework/OrvResult.h"
#include "platform/OrvPlatform.h"

// Creates one instance of a class: pv is the outer IUnknown, or null for a
// plain object.
typedef HRESULT (*OrvInstanceCreatorFunction)(void* pv, REFIID iid, void** ppv);
// Creates the class factory of a class that hands out instances through
// createInstance.
typedef HRESULT (*OrvClassObjectCreatorFunction)(OrvInstanceCreatorFunction createInstance,
                                                 REFIID iid, void** ppv);

// A new Object, constructed from args, asked for iid. On any failure *ppv is
// null and nothing is left alive.
template <class Object, class... Args>
HRESULT OrvCreateInstance(REFIID iid, void** ppv, Args&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Object* object = nullptr;
    ORV_RETURN_IF_FAILED(OrvCreateObject(&object, std::forward<Args>(args)...));
    // A reference of our own across the query: when the object lacks iid, our
    // Release is the last one and destroys it the way every object goes.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
}

// Plain without an outer object; aggregated with one. An outer object must ask
// for IUnknown, so that it receives the inner, non-delegating IUnknown: that
// is checked before anything is created.
template <class T>
struct OrvClassCreator {
    static HRESULT CreateInstance(void* pv, REFIID iid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        IUnknown* outer = static_cast<IUnknown*>(pv);
        if (!outer) return OrvCreateInstance<CComObject<T>>(iid, ppv);
        if (!IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        return OrvCreateInstance<CComAggObject<T>>(iid, ppv, outer);
    }
};

// For a class that cannot be aggregated.
template <class T>
struct OrvNonAggregatableCreator {
    static HRESULT CreateInstance(void* pv, REFIID iid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pv) return CLASS_E_NOAGGREGATION;
        return OrvCreateInstance<CComObject<T>>(iid, ppv);
    }
};

// A class factory of type Factory bound to an instance creator.
template <class Factory>
struct OrvClassObjectCreator {
    static HRESULT CreateClassObject(OrvInstanceCreatorFunction createInstance, REFIID iid,
                                     void** ppv) {
        return OrvCreateInstance<Factory>(iid, ppv, createInstance);
    }
};
