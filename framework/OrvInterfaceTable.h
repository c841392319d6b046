// QueryInterface as one generic lookup over a class's table of interfaces.
// The first entry is the object's identity: it also answers IUnknown.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstddef>

struct OrvInterfaceEntry {
    const IID* iid;
    IUnknown* pointer;
};

template <std::size_t N>
HRESULT OrvQueryInterfaceTable(const OrvInterfaceEntry (&table)[N], REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        found = table[0].pointer;
    } else {
        for (const OrvInterfaceEntry& entry : table) {
            if (IsEqualIID(iid, *entry.iid)) {
                found = entry.pointer;
                break;
            }
        }
    }
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *ppv = found;
    return S_OK;
}

// Entry for interface I of the object at this.
#define ORV_INTERFACE_ENTRY(I) \
    OrvInterfaceEntry { &IID_##I, static_cast<I*>(this) }
