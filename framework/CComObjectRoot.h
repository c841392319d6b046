// The reference count and object lock that every object of ours carries.
#pragma once

#include "platform/OrvPlatform.h"

class CComMultiThreadModel {
public:
    static ULONG Increment(LONG volatile* p) { return static_cast<ULONG>(InterlockedIncrement(p)); }
    static ULONG Decrement(LONG volatile* p) { return static_cast<ULONG>(InterlockedDecrement(p)); }
};

// The object lock is initialised in a step of its own, because its failure
// must fail the creation instead of leaving a half-made object.
class CComObjectLock {
public:
    CComObjectLock() = default;
    CComObjectLock(const CComObjectLock&) = delete;
    CComObjectLock& operator=(const CComObjectLock&) = delete;
    ~CComObjectLock() {
        if (initialized_) DeleteCriticalSection(&section_);
    }
    HRESULT Init() {
        if (!initialized_) {
            if (!InitializeCriticalSectionAndSpinCount(&section_, 0)) return E_OUTOFMEMORY;
            initialized_ = true;
        }
        return S_OK;
    }
    void Lock() { EnterCriticalSection(&section_); }
    void Unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_{};
    bool initialized_ = false;
};

template <class ThreadModel>
class CComObjectRootEx {
public:
    CComObjectRootEx() = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

    HRESULT _AtlInitialConstruct() { return m_lock.Init(); }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }

    // Set only while the object is contained in an aggregate.
    IUnknown* m_pOuterUnknown = nullptr;

protected:
    LONG volatile m_dwRef = 0;

private:
    CComObjectLock m_lock;
};
