/* What a proxy/stub DLL marshals, read from widl's proxy file list for its
 * self-registration: rpcproxy.h's tables are C, the registration is not. */
#ifndef ORV_PROXY_STUB_INTERFACES_H
#define ORV_PROXY_STUB_INTERFACES_H

#include <objbase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The class of the DLL's proxy factory. */
const CLSID* OrvProxyStubClass(void);
/* The index-th interface (0-based) with its name and method count; null
 * past the last. */
const IID* OrvProxyStubInterface(unsigned index, const char** name, unsigned long* methods);

#ifdef __cplusplus
}
#endif

#endif
