// The module's lock count: every live object, extra class-factory reference
// and server lock holds one, and the module may be unloaded only at zero.
#pragma once

#include "platform/OrvPlatform.h"

class CAtlModule {
public:
    CAtlModule();
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;
    virtual ~CAtlModule();

    LONG Lock() { return InterlockedIncrement(&m_nLockCnt); }
    LONG Unlock() { return InterlockedDecrement(&m_nLockCnt); }
    LONG GetLockCount() const { return InterlockedCompareExchange(&m_nLockCnt, 0, 0); }

private:
    mutable LONG volatile m_nLockCnt = 0;
};

template <class T>
class CAtlModuleT : public CAtlModule {};

// The one module object of this module (natively, of the whole process),
// null before it is constructed and after it is destroyed.
extern CAtlModule* g_pOrvModule;

inline void OrvModuleLock() {
    if (g_pOrvModule) g_pOrvModule->Lock();
}
inline void OrvModuleUnlock() {
    if (g_pOrvModule) g_pOrvModule->Unlock();
}
