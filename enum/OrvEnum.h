// The enumerator object: OrvEnumImpl's data and methods, the reference count
// and object lock of the framework, and IOrvEnumInternal for in-process
// readers of the records in place. The object actually created is
// CComObject<OrvEnum<...>>, which holds a count on the module's lock for its
// whole life.
#pragma once

#include "enum/OrvEnumImpl.h"
#include "framework/CComObject.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvCreator.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLog.h"

template <class Base, const IID* piid, class T, class CopyPolicy, class ComparePolicy,
          class FilterPolicy, class ThreadModel>
class OrvEnum : public OrvEnumImpl<Base, piid, T, CopyPolicy, ComparePolicy, FilterPolicy>,
                public CComObjectRootEx<ThreadModel>,
                public IOrvEnumInternal {
public:
    // The enumerated interface comes first: it is the object's identity and
    // also answers IUnknown.
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            OrvInterfaceEntry{piid, static_cast<Base*>(this)},
            ORV_INTERFACE_ENTRY(IOrvEnumInternal),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // The whole array, whatever the position; ownership stays here.
    HRESULT STDMETHODCALLTYPE GetElems(ULONG* pcElems, T** pprgElems) override {
        // An array of more than 2^32 records cannot come from a 32-bit
        // process, where the count crosses the interface.
        if (pcElems) *pcElems = static_cast<ULONG>(this->Count());
        if (pprgElems) *pprgElems = this->First();
        return S_OK;
    }
};

// A clone is a whole new free-threaded object, like the enumerators the
// reply unpacking makes, so it can only be made once OrvEnum is complete.
template <class Base, const IID* piid, class T, class CopyPolicy, class ComparePolicy,
          class FilterPolicy>
HRESULT STDMETHODCALLTYPE
OrvEnumImpl<Base, piid, T, CopyPolicy, ComparePolicy, FilterPolicy>::Clone(Base** ppenum) {
    using Object = CComObject<
        OrvEnum<Base, piid, T, CopyPolicy, ComparePolicy, FilterPolicy, CComMultiThreadModel>>;
    if (!ppenum) return E_POINTER;
    // A copying enumerator may be the copy of records whose owner it keeps
    // alive through this one; an adopting one passes its own keeper on.
    IUnknown* keeper = (flags_ & kCopied) ? static_cast<Base*>(this) : keeper_.get();
    return OrvCreateInitialisedInstance<Object>(
        *piid, reinterpret_cast<void**>(ppenum), [&](Object& clone) {
            const HRESULT hr = clone.Init(first_, end_, keeper, kCopyAndOwn);
            if (SUCCEEDED(hr)) {
                OrvEnumImpl& copy = clone;
                copy.position_ = copy.first_ + (position_ - first_);
            }
            return hr;
        });
}
