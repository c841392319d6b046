/*
 * Hands out class factories from an object map and registers or unregisters the module's classes
 * and type library. Init must come first, since factory lookup and registration both walk the map
 * it stores; Term releases the cached factories and drops the map. UpdateServer opens one
 * transaction and publishes it in m_pTransaction. Each map entry's update function receives this
 * module, and a call from there to UpdateRegistryFromResource adds its operations to that
 * transaction, so that all are committed or undone together.
 */
#include "framework/CComModule.h"

#include <new>
#include <string>
#include <vector>

#include "framework/OrvObjectMap.h"
#include "framework/OrvRegistryBackend.h"
#include "framework/OrvRegistryTransaction.h"
#include "framework/OrvTypeLibRegistration.h"
#include "framework/OrvResult.h"

CComModule::CComModule() = default;

// A module whose DLL was never detached (a native program) still releases
// what it cached.
CComModule::~CComModule() {
    Term();
}

HRESULT CComModule::Init(OrvObjectMapEntry* objectMap, HINSTANCE instance, const GUID* libid) {
    m_pObjectMap = objectMap;
    m_hInstance = instance;
    m_libid = libid ? *libid : GUID_NULL;
    // An entry without a class id ends the map; a null map counts as empty.
    for (OrvObjectMapEntry* entry = m_pObjectMap; entry && entry->pclsid; ++entry) {
        if (entry->pfnObjectMain) entry->pfnObjectMain(true);
    }
    return S_OK;
}

void CComModule::Term() {
    for (OrvObjectMapEntry* entry = m_pObjectMap; entry && entry->pclsid; ++entry) {
        // The exchange empties the slot as it reads it, so the reference held by the cache is
        // released once.
        if (IUnknown* factory = entry->pCF.exchange(nullptr)) factory->Release();
        if (entry->pfnObjectMain) entry->pfnObjectMain(false);
    }
    // Without a map a second Term, such as the destructor's after an explicit call, does nothing.
    m_pObjectMap = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (OrvObjectMapEntry* entry = m_pObjectMap; entry && entry->pclsid; ++entry) {
        if (!IsEqualCLSID(*entry->pclsid, clsid)) continue;
        // Pairs with the release store below: a thread that sees the pointer also sees the
        // finished factory, and the lock is needed only while the slot is empty.
        IUnknown* factory = entry->pCF.load(std::memory_order_acquire);
        if (!factory) {
            // Threads racing for the first factory: the first one in creates
            // it, the others find it when they get the section.
            auto guard = m_csObjectMap.Lock();
            factory = entry->pCF.load(std::memory_order_acquire);
            if (!factory) {
                // A failure leaves the slot empty, so the next request tries again.
                ORV_RETURN_IF_FAILED(entry->pfnGetClassObject(
                    entry->pfnCreateInstance, IID_IUnknown, reinterpret_cast<void**>(&factory)));
                entry->pCF.store(factory, std::memory_order_release);
            }
        }
        // The reference from creation stays with the map until Term; the caller gets one of its
        // own here.
        return factory->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The pointer is only stored. Null brings back the default of Registry(), and the returned value
// lets a caller restore what was set before.
OrvRegistryBackend* CComModule::SetRegistryBackend(OrvRegistryBackend* backend) {
    OrvRegistryBackend* previous = m_pRegistry;
    m_pRegistry = backend;
    return previous;
}

OrvRegistryBackend* CComModule::Registry() const {
    if (m_pRegistry) return m_pRegistry;
#ifdef _WIN32
    return OrvSystemRegistryBackend();
#else
    return nullptr;  // no registry and no resources natively
#endif
}

HRESULT CComModule::ApplyScripts(BOOL registering, const CLSID* clsid,
                                 OrvRegistrationScope scope) {
    // The map is not tested for null here: UpdateServer has refused that already.
    for (OrvObjectMapEntry* entry = m_pObjectMap; entry->pclsid; ++entry) {
        if (clsid && !IsEqualCLSID(*entry->pclsid, *clsid)) continue;
        if (entry->pfnUpdateRegistry) {
            // The first failure ends the walk; what earlier entries applied is undone with the
            // transaction of UpdateServer.
            ORV_RETURN_IF_FAILED(entry->pfnUpdateRegistry(*this, registering, scope));
        }
    }
    return S_OK;
}

HRESULT CComModule::UpdateTypeLib(BOOL registering, OrvRegistrationScope scope,
                                  OrvRegistryTransaction* transaction) {
    OrvRegistryBackend* registry = Registry();
    if (scope == OrvRegistrationScope::Machine) {
        // The system's registration writes below the library's own key only
        // (it has no automation interface): that key is what to put back.
        OLECHAR libid[39] = {};
        // 39 is the 38 characters of a GUID in braces plus the terminator.
        StringFromGUID2(m_libid, libid, 39);
        // Must precede the calls below: they change the registry without going through the
        // transaction, which could not restore the key otherwise.
        ORV_RETURN_IF_FAILED(
            transaction->Save(OrvRegistryRoot::ClassesRoot, std::wstring(L"TypeLib\\") + libid));
        return registering ? registry->RegisterTypeLib(m_hInstance)
                           : registry->UnregisterTypeLib(m_hInstance);
    }
    // The system's per-user type library registration may register for the
    // whole machine instead (it does under Wine), which needs rights a user
    // registration must not need: the module writes the keys itself.
    OrvTypeLibDescription library;
    ORV_RETURN_IF_FAILED(registry->DescribeTypeLib(m_hInstance, &library));
    std::vector<OrvRegistryOperation> operations;
    ORV_RETURN_IF_FAILED(OrvTypeLibOperations(
        library, registering ? OrvRegistrationMode::Register : OrvRegistrationMode::Unregister,
        &operations));
    ORV_RETURN_IF_FAILED(OrvMoveClassesRootToUser(&operations));
    return transaction->Apply(operations);
}

HRESULT CComModule::CheckModulePath(OrvRegistryBackend* registry) const {
    std::wstring path;
    ORV_RETURN_IF_FAILED(registry->GetModulePath(m_hInstance, &path));
    // The terminator has to fit as well: with MAX_PATH at 260, a path of 259 characters passes and
    // one of 260 is refused.
    return path.size() < MAX_PATH ? S_OK : ORV_E_MODULE_PATH_TOO_LONG;
}

HRESULT CComModule::UpdateServer(BOOL registering, BOOL typeLib, const CLSID* clsid,
                                 OrvRegistrationScope scope) {
    // There is no map before Init or after Term.
    if (!m_pObjectMap) return E_UNEXPECTED;
    OrvRegistryBackend* registry = Registry();
    if (!registry) return E_NOTIMPL;
    // Tested before the transaction opens, so a refusal has nothing to undo.
    ORV_RETURN_IF_FAILED(CheckModulePath(registry));
    try {
        OrvRegistryTransaction transaction(registry);
        // Every script's operations join it while it lasts.
        struct Joined {
            // Declared after the transaction and therefore destroyed before it: m_pTransaction is
            // null again before the transaction ends, also when an exception unwinds.
            OrvRegistryTransaction*& current;
            ~Joined() { current = nullptr; }
        } joined{m_pTransaction = &transaction};
        HRESULT hr = ApplyScripts(registering, clsid, scope);
        if (SUCCEEDED(hr) && typeLib) hr = UpdateTypeLib(registering, scope, &transaction);
        // This has to come last, because the removals are worked out from the operations that the
        // scripts and the type library have applied.
        if (SUCCEEDED(hr) && !registering && scope == OrvRegistrationScope::User) {
            std::vector<OrvRegistryOperation> parents;
            hr = OrvUserClassesParentRemovals(transaction.Applied(), &parents);
            if (SUCCEEDED(hr)) hr = transaction.Apply(parents);
        }
        // A failure puts back what was there (the transaction's end); its
        // cause is what the caller hears.
        if (SUCCEEDED(hr)) transaction.Commit();
        return hr;
    } catch (const std::bad_alloc&) {
        // Unwinding has already ended the uncommitted transaction, and the exception does not
        // reach the caller.
        return E_OUTOFMEMORY;
    }
}

HRESULT CComModule::RegisterServer(BOOL registerTypeLib, const CLSID* clsid,
                                   OrvRegistrationScope scope) {
    return UpdateServer(TRUE, registerTypeLib, clsid, scope);
}

HRESULT CComModule::UnregisterServer(BOOL unregisterTypeLib, const CLSID* clsid,
                                     OrvRegistrationScope scope) {
    return UpdateServer(FALSE, unregisterTypeLib, clsid, scope);
}

HRESULT CComModule::InstallServer(BOOL install, const OLECHAR* commandLine, BOOL typeLib) {
    OrvRegistrationScope scope = OrvRegistrationScope::Machine;
    ORV_RETURN_IF_FAILED(OrvParseInstallCommandLine(commandLine, &scope));
    // The null class id selects every class of the map.
    return install ? RegisterServer(typeLib, nullptr, scope)
                   : UnregisterServer(typeLib, nullptr, scope);
}

HRESULT CComModule::UpdateRegistryFromResource(UINT resourceId, BOOL registering,
                                               const OrvScriptReplacement* extra,
                                               std::size_t extraCount,
                                               OrvRegistrationScope scope) {
    // A null extra is accepted with a count of zero, where the insert below adds nothing.
    if (extraCount && !extra) return E_POINTER;
    OrvRegistryBackend* registry = Registry();
    if (!registry) return E_NOTIMPL;
    try {
        std::wstring script;
        ORV_RETURN_IF_FAILED(registry->LoadScript(m_hInstance, resourceId, &script));
        std::wstring modulePath;
        ORV_RETURN_IF_FAILED(registry->GetModulePath(m_hInstance, &modulePath));
        // The module uses no application id: APPID is there, and empty.
        std::vector<OrvScriptReplacement> replacements = {{L"MODULE", modulePath.c_str()},
                                                          {L"APPID", L""}};
        replacements.insert(replacements.end(), extra, extra + extraCount);
        std::vector<OrvRegistryOperation> operations;
        // The whole script is parsed before its first operation is applied, so a script that fails
        // to parse changes nothing itself.
        ORV_RETURN_IF_FAILED(OrvParseRegistrationScript(
            script, replacements.data(), replacements.size(),
            registering ? OrvRegistrationMode::Register : OrvRegistrationMode::Unregister,
            &operations));
        if (scope == OrvRegistrationScope::User) {
            ORV_RETURN_IF_FAILED(OrvMoveClassesRootToUser(&operations));
        }
        // Inside UpdateServer the commit is left to that method, since a later script or the type
        // library may still fail.
        if (m_pTransaction) return m_pTransaction->Apply(operations);
        // Applied on its own, the script is still all or nothing.
        OrvRegistryTransaction transaction(registry);
        // Returning here skips the commit, so the transaction's end puts back what was applied.
        ORV_RETURN_IF_FAILED(transaction.Apply(operations));
        transaction.Commit();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
