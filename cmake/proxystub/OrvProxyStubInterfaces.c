/*
 * Gives callers the proxy class id and, by one running index, the interfaces in widl's proxy file
 * list, which each call fetches anew through GetProxyDllInfo.
 */
#include "OrvProxyStubInterfaces.h"

#include <rpcproxy.h>

/* dlldata.c's, from rpcproxy.h's DLLDATA_ROUTINES. */
void RPC_ENTRY GetProxyDllInfo(const ProxyFileInfo*** info, const CLSID** clsid);

const CLSID* OrvProxyStubClass(void) {
    const ProxyFileInfo** files = 0;
    const CLSID* clsid = 0;
    GetProxyDllInfo(&files, &clsid);
    return clsid;
}

const IID* OrvProxyStubInterface(unsigned index, const char** name, unsigned long* methods) {
    const ProxyFileInfo** files = 0;
    const CLSID* clsid = 0;
    GetProxyDllInfo(&files, &clsid);
    for (; files && *files; ++files) {
        const ProxyFileInfo* file = *files;
        if (index < file->TableSize) {
            const CInterfaceStubHeader* header = &file->pStubVtblList[index]->header;
            *name = file->pNamesArray[index];
            *methods = header->DispatchTableCount;
            return header->piid;
        }
        /* From here index counts from the next file's first entry: with tables of 3 and 2, index 4
           becomes 1. */
        index -= file->TableSize;
    }
    return 0;
}
