// The object map: a server's table of creatable classes, one entry per class
// and an empty entry at the end. CComModule (framework/CComModule.h) looks a
// class id up in it, creates and caches the class factory of an entry and
// runs each entry's registration.
#pragma once

#include <atomic>
#include <type_traits>

#include "framework/CComAggObject.h"
#include "framework/CComClassFactory.h"
#include "framework/CComModule.h"
#include "framework/CComObject.h"
#include "framework/CComObjectCached.h"
#include "framework/OrvCreator.h"
#include "platform/OrvPlatform.h"

// Applies the class's registration (registering true) or removes it,
// machine-wide or per user.
typedef HRESULT (*OrvUpdateRegistryFunction)(CComModule& module, BOOL registering,
                                             OrvRegistrationScope scope);
// The class's start-up (true) or shut-down (false) work.
typedef void (*OrvObjectMainFunction)(bool starting);

struct OrvObjectMapEntry {
    const CLSID* pclsid;                          // null in the terminating entry
    OrvUpdateRegistryFunction pfnUpdateRegistry;  // null: the class writes nothing
    OrvClassObjectCreatorFunction pfnGetClassObject;
    OrvInstanceCreatorFunction pfnCreateInstance;
    OrvObjectMainFunction pfnObjectMain;  // null: no start-up or shut-down work
    // The cached class factory: null until the first request, then one
    // reference held by the module until Term. Read without the module's
    // lock, written only under it.
    std::atomic<IUnknown*> pCF;
};

// The registration of a class: its REGISTRY resource resourceId.
template <UINT resourceId>
struct OrvRegistryResource {
    static HRESULT UpdateRegistry(CComModule& module, BOOL registering,
                                  OrvRegistrationScope scope) {
        return module.UpdateRegistryFromResource(resourceId, registering, nullptr, 0, scope);
    }
};

namespace orv::framework::detail {

template <class T, class = void>
struct HasObjectMain : std::false_type {};
template <class T>
struct HasObjectMain<T, std::void_t<decltype(T::ObjectMain(true))>> : std::true_type {};

template <class T>
constexpr OrvObjectMainFunction ObjectMainOf() {
    if constexpr (HasObjectMain<T>::value) {
        return &T::ObjectMain;
    } else {
        return nullptr;
    }
}

template <UINT resourceId>
constexpr OrvUpdateRegistryFunction RegistrationOf() {
    if constexpr (resourceId == 0) {
        return nullptr;
    } else {
        return &OrvRegistryResource<resourceId>::UpdateRegistry;
    }
}

}  // namespace orv::framework::detail

// An entry with an instance creator of one's own: Creator::CreateInstance has
// the type OrvInstanceCreatorFunction.
#define ORV_OBJECT_ENTRY_WITH_CREATOR(clsid, Class, registryResourceId, Creator)               \
    OrvObjectMapEntry {                                                                        \
        &(clsid), ::orv::framework::detail::RegistrationOf<registryResourceId>(),              \
            &OrvClassObjectCreator<CComObjectCached<CComClassFactory>>::CreateClassObject,     \
            &Creator::CreateInstance, ::orv::framework::detail::ObjectMainOf<Class>(), nullptr \
    }

// A class created plain (CComObject<Class>) or aggregated
// (CComAggObject<Class>), with the cached class factory.
#define ORV_OBJECT_ENTRY(clsid, Class, registryResourceId) \
    ORV_OBJECT_ENTRY_WITH_CREATOR(clsid, Class, registryResourceId, OrvClassCreator<Class>)

// A class that is only ever created plain.
#define ORV_OBJECT_ENTRY_NON_AGGREGATABLE(clsid, Class, registryResourceId) \
    ORV_OBJECT_ENTRY_WITH_CREATOR(clsid, Class, registryResourceId,         \
                                  OrvNonAggregatableCreator<Class>)

#define ORV_OBJECT_MAP_END                                   \
    OrvObjectMapEntry {                                      \
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr \
    }
