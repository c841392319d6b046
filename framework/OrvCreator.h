// The creator functions: every object of ours comes to life through
// OrvCreateInitialisedInstance, which builds it with OrvCreateObject
// (allocation, object lock, final construction, rollback), initialises it and
// hands out the interface asked for, or destroys the new object again.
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

// The one way an object of ours comes to life: a new Object, constructed from
// args at reference count 0 (OrvCreateObject), given to initialise (called as
// initialise(Object&) and returning an HRESULT), then asked for iid. When the
// initialisation or the query fails the new object is destroyed again, *ppv
// is null and the failure is returned.
template <class Object, class Initialise, class... Args>
HRESULT OrvCreateInitialisedInstance(REFIID iid, void** ppv, Initialise&& initialise,
                                     Args&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Object* object = nullptr;
    ORV_RETURN_IF_FAILED(OrvCreateObject(&object, std::forward<Args>(args)...));
    // A reference of our own across both steps: when either fails, our
    // Release is the last one and destroys the object the way every object
    // goes.
    object->AddRef();
    HRESULT hr = initialise(*object);
    if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, ppv);
    if (FAILED(hr)) *ppv = nullptr;
    object->Release();
    return hr;
}

// The same for an object that needs no initialisation of its own.
template <class Object, class... Args>
HRESULT OrvCreateInstance(REFIID iid, void** ppv, Args&&... args) {
    return OrvCreateInitialisedInstance<Object>(
        iid, ppv, [](Object&) { return S_OK; }, std::forward<Args>(args)...);
}

// Plain without an outer object; aggregated with one. The class factory has
// already refused an outer object that asks for anything but IUnknown.
template <class T>
struct OrvClassCreator {
    static HRESULT CreateInstance(void* pv, REFIID iid, void** ppv) {
        IUnknown* outer = static_cast<IUnknown*>(pv);
        if (!outer) return OrvCreateInstance<CComObject<T>>(iid, ppv);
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
