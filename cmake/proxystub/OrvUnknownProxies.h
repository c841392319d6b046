/* The proxies of IUnknown's three methods, which every generated proxy
 * table starts with. rpcrt4 exports them; mingw-w64's unknwnbase.h declares
 * them for C++ only, and widl's proxy code is C. */
#ifndef ORV_UNKNOWN_PROXIES_H
#define ORV_UNKNOWN_PROXIES_H

#include <objbase.h>

#ifndef __cplusplus
HRESULT STDMETHODCALLTYPE IUnknown_QueryInterface_Proxy(IUnknown* This, REFIID riid,
                                                        void** ppvObject);
ULONG STDMETHODCALLTYPE IUnknown_AddRef_Proxy(IUnknown* This);
ULONG STDMETHODCALLTYPE IUnknown_Release_Proxy(IUnknown* This);
#endif

#endif
