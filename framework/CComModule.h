// The module object of an in-process server: its table of creatable classes
// (the object map), the class factory of each class, created once and cached,
// and self-registration from registration scripts carried as resources.
//
// How a server DLL uses it (module/OrvEventLogModule.cpp and
// module/OrvEventLogExports.cpp do exactly this for OrvEventLog.dll):
//
//   #include "framework/CComModule.h"
//   //
//   CComModule g_fooModule;   // one per DLL; its constructor makes it g_pOrvModule,
//                             // whose lock count every object of ours holds
//   OrvObjectMapEntry g_fooObjectMap[] = {
//       // class id, class, id of its REGISTRY resource (0: writes nothing)
//       ORV_OBJECT_ENTRY(CLSID_Foo, CFoo, 101),
//       // a class that refuses an outer object with CLASS_E_NOAGGREGATION
//       ORV_OBJECT_ENTRY_NON_AGGREGATABLE(CLSID_Bar, CBar, 102),
//       ORV_OBJECT_MAP_END};
//
//   BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
//       if (reason == DLL_PROCESS_ATTACH) {
//           g_fooModule.Init(g_fooObjectMap, instance, &LIBID_FooLib);  // or no libid
//           DisableThreadLibraryCalls(instance);
//       } else if (reason == DLL_PROCESS_DETACH) {
//           g_fooModule.Term();
//       }
//       return TRUE;
//   }
//   STDAPI DllCanUnloadNow() { return g_fooModule.CanUnloadNow(); }
//   STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
//       return g_fooModule.GetClassObject(clsid, iid, ppv);
//   }
//   STDAPI DllRegisterServer() { return g_fooModule.RegisterServer(TRUE); }  // FALSE: no TYPELIB 1
//   STDAPI DllUnregisterServer() { return g_fooModule.UnregisterServer(TRUE); }
//
// Link the target orv_framework_server (defined in framework/CMakeLists.txt).
//
// A class of the map is what CComObject<T> wraps: T derives from
// CComObjectRootEx<CComMultiThreadModel> and implements its interfaces, and has
//     HRESULT _InternalQueryInterface(REFIID iid, void** ppv)
// (an OrvInterfaceEntry table, framework/OrvInterfaceTable.h, whose first
// entry is the object's identity). A plain instance is a CComObject<T>, an
// aggregated one a CComAggObject<T> (framework/CComAggObject.h). A class with
//     static void ObjectMain(bool starting)
// has it called by Init (true) and Term (false); no class needs one.
//
// The class factory (framework/CComClassFactory.h) is a
// CComObjectCached<CComClassFactory>. Its reference count starts at 1, the
// module's own reference; client references on top of it raise the module's
// lock count once, as a LockServer(TRUE) or a live object does, so
// CanUnloadNow says S_FALSE until every one of them is gone.
//
// Objects outside the map (an enumerator, say) are created with
// OrvCreateInstance<CComObject<T>>(iid, ppv, args...) from
// framework/OrvCreator.h; they hold the module's lock count like the others.
//
// Registration. RegisterServer applies, for each class of the map, its
// REGISTRY resource (8-bit text, the brace-structured script that
// framework/OrvRegistrationScript.h parses) with the replacements MODULE (the
// full path of the module file) and APPID (empty), then registers TYPELIB 1 of
// the module when asked to. UnregisterServer applies the same scripts in
// removal mode, then unregisters the type library. Both are all or nothing:
// a module whose path is too long to be loaded through its registration is
// refused before anything is written (ORV_E_MODULE_PATH_TOO_LONG),
// and the first failure puts back every key as it was before the call
// (framework/OrvRegistryTransaction.h) and is returned. Per user
// (InstallServer with "user", behind a DllInstall export) the scripts' HKCR
// is HKCU\Software\Classes and the type library's keys go there too. Where the
// scripts come from and where their operations go is an OrvRegistryBackend
// (framework/OrvRegistryBackend.h): on Windows the module's resources, the
// system registry and the system's type library registration. The native
// build has none of those: there a module has no backend until a test gives it
// one with SetRegistryBackend, and registration returns E_NOTIMPL.
//
// Natively every module object of a process shares the one g_pOrvModule (the
// last one constructed); a native program therefore holds one module object.
#pragma once

#include <cstddef>

#include "framework/CAtlModule.h"
#include "framework/OrvCriticalSection.h"
#include "framework/OrvPerUserRegistration.h"
#include "framework/OrvRegistrationScript.h"
#include "platform/OrvPlatform.h"

class OrvRegistryBackend;
class OrvRegistryTransaction;
struct OrvObjectMapEntry;

// A module whose path is MAX_PATH characters or longer: COM reads an
// in-process server's path, and the type library functions a library's,
// into buffers of MAX_PATH characters with the terminator, so such a module
// could be registered but never loaded through its registration.
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), 0x800700CE: "The filename
// or extension is too long."
#define ORV_E_MODULE_PATH_TOO_LONG HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)

class CComModule : public CAtlModuleT<CComModule> {
public:
    CComModule();
    ~CComModule() override;

    // Process attach: keeps the object map (terminated by ORV_OBJECT_MAP_END,
    // not copied: it must outlive the module object's use), the module
    // instance and the type library id (null: none), and runs each class's
    // start-up work. Always S_OK.
    HRESULT Init(OrvObjectMapEntry* objectMap, HINSTANCE instance, const GUID* libid = nullptr);
    // Process detach: releases each cached class factory, empties the cache
    // and runs each class's shut-down work. A later Init may start again.
    void Term();

    // The class factory of clsid, asked for iid; created on first request
    // (once, even when threads race for it) and cached until Term.
    // E_POINTER for a null ppv, CLASS_E_CLASSNOTAVAILABLE for a class id that
    // is not in the map (also before Init and after Term).
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv);

    // S_OK when the lock count is 0 (no object, no client factory reference,
    // no server lock), otherwise S_FALSE.
    HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }

    // Registration of every class of the map (or only of clsid when it is not
    // null), then of TYPELIB 1 of the module when registerTypeLib is set;
    // machine-wide, or for the current user only (framework/
    // OrvPerUserRegistration.h), where the type library's keys are written
    // by the module itself (framework/OrvTypeLibRegistration.h). All or
    // nothing; ORV_E_MODULE_PATH_TOO_LONG before anything is written.
    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* clsid = nullptr,
                           OrvRegistrationScope scope = OrvRegistrationScope::Machine);
    // The same scripts in removal mode, then the type library's removal; per
    // user, then the parents of the removed keys below the user's classes
    // that nothing else holds (OrvUserClassesParentRemovals). All or nothing.
    HRESULT UnregisterServer(BOOL unregisterTypeLib = FALSE, const CLSID* clsid = nullptr,
                             OrvRegistrationScope scope = OrvRegistrationScope::Machine);
    // DllInstall: registers (install set) or removes every class and, when
    // typeLib is set, TYPELIB 1, per user for the command line "user" and
    // machine-wide for none. Any other command line gives E_INVALIDARG
    // before anything is read or written.
    HRESULT InstallServer(BOOL install, const OLECHAR* commandLine, BOOL typeLib);

    // Applies the module's REGISTRY resource resourceId, for registration or
    // in removal mode, with MODULE and APPID and then the extra replacements,
    // machine-wide or per user. A script that does not parse is refused with
    // ORV_E_REGISTRATION_SCRIPT before anything is written.
    HRESULT UpdateRegistryFromResource(UINT resourceId, BOOL registering,
                                       const OrvScriptReplacement* extra = nullptr,
                                       std::size_t extraCount = 0,
                                       OrvRegistrationScope scope = OrvRegistrationScope::Machine);

    // Where registration reads its scripts and writes its operations; null
    // goes back to the platform's. Returns the previous backend.
    OrvRegistryBackend* SetRegistryBackend(OrvRegistryBackend* backend);

    HINSTANCE GetModuleInstance() const { return m_hInstance; }
    // GUID_NULL when Init was given none.
    const GUID& GetTypeLibId() const { return m_libid; }

private:
    OrvRegistryBackend* Registry() const;
    HRESULT CheckModulePath(OrvRegistryBackend* registry) const;
    HRESULT UpdateServer(BOOL registering, BOOL typeLib, const CLSID* clsid,
                         OrvRegistrationScope scope);
    HRESULT ApplyScripts(BOOL registering, const CLSID* clsid, OrvRegistrationScope scope);
    HRESULT UpdateTypeLib(BOOL registering, OrvRegistrationScope scope,
                          OrvRegistryTransaction* transaction);

    OrvObjectMapEntry* m_pObjectMap = nullptr;
    HINSTANCE m_hInstance = nullptr;
    GUID m_libid = {};
    // Guards the one-time creation of each class factory.
    OrvCriticalSection m_csObjectMap;
    OrvRegistryBackend* m_pRegistry = nullptr;
    // The registration under way, which every script's operations join.
    OrvRegistryTransaction* m_pTransaction = nullptr;
};
