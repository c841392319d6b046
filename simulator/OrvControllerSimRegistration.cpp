/*
 * Builds a class factory for the helper factory directly, without the DLL's object map, and
 * registers it with COM; the cookie this yields is what revoking takes.
 */
#include "simulator/OrvControllerSimRegistration.h"

#include "connection/OrvConnection.h"
#include "framework/CComClassFactory.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"
#include "OrvHolders.h"
#include "simulator/COrvSimHelperFactory.h"

HRESULT OrvRegisterControllerSim(DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    OrvComPtr<IClassFactory> factory;
    const HRESULT hr = OrvCreateInstance<CComObject<CComClassFactory>>(
        IID_IClassFactory, factory.put_void(),
        &OrvNonAggregatableCreator<COrvSimHelperFactory>::CreateInstance);
    if (FAILED(hr)) return hr;
    // COM takes its own reference, so the factory outlives the local holder; multiple use lets one
    // registration serve repeated activations.
    return CoRegisterClassObject(CLSID_OrvConnection, factory.get(), CLSCTX_INPROC_SERVER,
                                 REGCLS_MULTIPLEUSE, cookie);
}

HRESULT OrvRevokeControllerSim(DWORD cookie) { return CoRevokeClassObject(cookie); }
