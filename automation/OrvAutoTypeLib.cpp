/*
 * Serves type information from one cached type library, loaded from the module's own file on the
 * first request. The cached pointer is read and changed only under the lock, while lookups and the
 * final Release run outside it.
 */
#include "automation/OrvAutoTypeLib.h"

#include "automation/OrvEventLogAutoModule.h"
#include "framework/OrvCriticalSection.h"
#include "framework/OrvResult.h"
#include "OrvHolders.h"

#include <string>

namespace {

OrvCriticalSection g_typeLibLock;
ITypeLib* g_typeLib = nullptr;  // one reference, under g_typeLibLock

HRESULT ModulePath(std::wstring* path) {
    // A return equal to the capacity means the path was cut off, so the buffer doubles: 260, 520
    // and so on up to 16640.
    for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
        path->resize(capacity);
        const DWORD length =
            GetModuleFileNameW(g_orvAutoModule.GetModuleInstance(), &(*path)[0], capacity);
        if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
        if (length < capacity) {
            path->resize(length);
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace

HRESULT OrvAutoTypeInfo(REFGUID iid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    OrvComPtr<ITypeLib> library;
    {
        auto guard = g_typeLibLock.Lock();
        if (!g_typeLib) {
            std::wstring path;
            // A failure here leaves the cache null, so the next call tries again.
            ORV_RETURN_IF_FAILED(ModulePath(&path));
            ORV_RETURN_IF_FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_typeLib));
        }
        library = g_typeLib;
    }
    return library->GetTypeInfoOfGuid(iid, info);
}

DISPID OrvAutoMemberId(REFGUID iid, const wchar_t* name) {
    OrvComPtr<ITypeInfo> info;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(OrvAutoTypeInfo(iid, info.put())) || FAILED(info->GetIDsOfNames(names, 1, &id))) {
        return DISPID_UNKNOWN;
    }
    return id;
}

// Taking the pointer out under the lock keeps two callers from releasing the same reference; with
// nothing loaded this does nothing.
void OrvAutoReleaseTypeLib() {
    ITypeLib* library = nullptr;
    {
        auto guard = g_typeLibLock.Lock();
        library = g_typeLib;
        g_typeLib = nullptr;
    }
    if (library) library->Release();
}
