// The self-registration of a proxy/stub DLL, in place of rpcrt4's, which
// writes every interface's ProxyStubClsid32 whoever registered it before and
// deletes it again on removal. Some of the interfaces a proxy DLL of ours
// marshals may belong to another maker (the client's callback and sink ids
// belong to the connection component): one that already names another
// proxy keeps it, and removal takes only the keys that still name ours.
// Like our servers' registration it is all or nothing, and a DLL at a path
// that COM cannot load from is refused before anything is written.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "framework/CComModule.h"
#include "framework/OrvRegistryBackend.h"
#include "framework/OrvRegistryTransaction.h"
#include "framework/OrvResult.h"
#include "OrvProxyStubInterfaces.h"

namespace {

HINSTANCE g_instance = nullptr;

std::wstring Braced(REFGUID guid) {
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

struct ProxiedInterface {
    std::wstring key;  // Interface\{iid}
    std::wstring name;
    unsigned long methods = 0;
};

std::vector<ProxiedInterface> Interfaces() {
    std::vector<ProxiedInterface> interfaces;
    const char* name = nullptr;
    unsigned long methods = 0;
    for (unsigned index = 0; const IID* iid = OrvProxyStubInterface(index, &name, &methods);
         ++index) {
        ProxiedInterface proxied;
        proxied.key = L"Interface\\" + Braced(*iid);
        proxied.name.assign(name, name + lstrlenA(name));
        proxied.methods = methods;
        interfaces.push_back(proxied);
    }
    return interfaces;
}

std::wstring ProxyClass() { return Braced(*OrvProxyStubClass()); }

enum class Owner { Nobody, Us, Another };

// Whose proxy the interface's key names.
Owner ProxyOf(const ProxiedInterface& proxied, const std::wstring& ours) {
    wchar_t named[64] = {};
    DWORD bytes = sizeof(named);
    if (RegGetValueW(HKEY_CLASSES_ROOT, (proxied.key + L"\\ProxyStubClsid32").c_str(), nullptr,
                     RRF_RT_REG_SZ, nullptr, named, &bytes) != ERROR_SUCCESS) {
        return Owner::Nobody;
    }
    return _wcsicmp(named, ours.c_str()) == 0 ? Owner::Us : Owner::Another;
}

OrvRegistryOperation Operation(OrvRegistryAction action, const std::wstring& key,
                               const std::wstring& valueName = L"",
                               const std::wstring& text = L"") {
    OrvRegistryOperation operation;
    operation.action = action;
    operation.root = OrvRegistryRoot::ClassesRoot;
    operation.key = key;
    operation.valueName = valueName;
    operation.text = text;
    return operation;
}

HRESULT Update(bool registering) {
    OrvRegistryBackend* registry = OrvSystemRegistryBackend();
    std::wstring path;
    ORV_RETURN_IF_FAILED(registry->GetModulePath(g_instance, &path));
    if (path.size() >= MAX_PATH) return ORV_E_MODULE_PATH_TOO_LONG;
    const std::wstring ours = ProxyClass();
    const std::wstring classKey = L"CLSID\\" + ours;
    std::vector<OrvRegistryOperation> operations;
    for (const ProxiedInterface& proxied : Interfaces()) {
        // Only what we write goes again: an interface's key may hold more
        // (its type library, say), which stays with it.
        const Owner owner = ProxyOf(proxied, ours);
        if (owner == Owner::Another) continue;
        const std::wstring methods = proxied.key + L"\\NumMethods";
        const std::wstring proxy = proxied.key + L"\\ProxyStubClsid32";
        if (registering) {
            operations.push_back(Operation(OrvRegistryAction::SetValue, proxied.key, L"", proxied.name));
            operations.push_back(Operation(OrvRegistryAction::SetValue, methods, L"",
                                           std::to_wstring(proxied.methods)));
            operations.push_back(Operation(OrvRegistryAction::SetValue, proxy, L"", ours));
        } else if (owner == Owner::Us) {
            operations.push_back(Operation(OrvRegistryAction::DeleteTree, proxy));
            operations.push_back(Operation(OrvRegistryAction::DeleteTree, methods));
            operations.push_back(Operation(OrvRegistryAction::DeleteValue, proxied.key));
            operations.push_back(Operation(OrvRegistryAction::DeleteKeyIfEmpty, proxied.key));
        }
    }
    operations.push_back(Operation(OrvRegistryAction::DeleteTree, classKey));
    if (registering) {
        operations.push_back(Operation(OrvRegistryAction::SetValue, classKey, L"", L"PSFactoryBuffer"));
        operations.push_back(
            Operation(OrvRegistryAction::SetValue, classKey + L"\\InProcServer32", L"", path));
        operations.push_back(Operation(OrvRegistryAction::SetValue, classKey + L"\\InProcServer32",
                                       L"ThreadingModel", L"Both"));
    }
    OrvRegistryTransaction transaction(registry);
    ORV_RETURN_IF_FAILED(transaction.Apply(operations));
    transaction.Commit();
    return S_OK;
}

HRESULT UpdateGuarded(bool registering) {
    try {
        return Update(registering);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllRegisterServer() { return UpdateGuarded(true); }

STDAPI DllUnregisterServer() { return UpdateGuarded(false); }
