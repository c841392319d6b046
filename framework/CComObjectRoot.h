// The reference count and object lock that every object of ours carries.
#pragma once

#include "framework/OrvCriticalSection.h"
#include "platform/OrvPlatform.h"

class CComMultiThreadModel {
public:
    static ULONG Increment(LONG volatile* p) { return static_cast<ULONG>(InterlockedIncrement(p)); }
    static ULONG Decrement(LONG volatile* p) { return static_cast<ULONG>(InterlockedDecrement(p)); }
};

template <class ThreadModel>
class CComObjectRootEx {
public:
    CComObjectRootEx() = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

    // The object lock is initialised in a step of its own, because its
    // failure must fail the creation instead of leaving a half-made object.
    HRESULT InitialConstruct() { return m_lock.Init(); }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

    [[nodiscard]] OrvCriticalSection::Guard Lock() { return m_lock.Lock(); }

    // Set only while the object is contained in an aggregate.
    IUnknown* m_pOuterUnknown = nullptr;

protected:
    LONG volatile m_dwRef = 0;

private:
    OrvCriticalSection m_lock{OrvCriticalSection::Deferred{}};
};
