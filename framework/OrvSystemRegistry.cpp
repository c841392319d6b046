// Registration against the system: scripts from the module's REGISTRY
// resources, the module's path, the system registry, and the type library
// that the module carries as TYPELIB 1.
#include <new>
#include <utility>

#include "OrvHolders.h"
#include "framework/OrvRegistryBackend.h"
#include "framework/OrvResult.h"
#include "framework/OrvTypeLibAttributes.h"
#include "framework/OrvWin32Registry.h"

namespace {

// Turns the thread's last error into an HRESULT. The fallback covers a call that failed without
// setting one: HRESULT_FROM_WIN32(0) is S_OK, so the failure would otherwise pass for success.
// Error 5, access denied, becomes 0x80070005.
HRESULT LastErrorOr(HRESULT fallback) {
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : fallback;
}

// The library's automation interfaces: every dispatch interface (a dual one
// is listed by its dispatch half) and every oleautomation vtable interface.
HRESULT CollectAutomationInterfaces(ITypeLib* library,
                                    std::vector<OrvTypeLibInterface>* interfaces) {
    const UINT count = library->GetTypeInfoCount();
    for (UINT index = 0; index < count; ++index) {
        TYPEKIND kind = TKIND_MAX;
        ORV_RETURN_IF_FAILED(library->GetTypeInfoType(index, &kind));
        if (kind != TKIND_DISPATCH && kind != TKIND_INTERFACE) continue;
        OrvComPtr<ITypeInfo> info;
        ORV_RETURN_IF_FAILED(library->GetTypeInfo(index, info.put()));
        // Declared after info, so it is destroyed first: the attributes go back to the type
        // description while info still holds its reference. The order matters on each continue and
        // early return below.
        OrvTypeAttr attr(info.get());
        ORV_RETURN_IF_FAILED(info->GetTypeAttr(attr.put()));
        // A vtable interface with neither flag makes no promise to use automation types only, so
        // it is left out. Dispatch interfaces skip this test.
        if (kind == TKIND_INTERFACE &&
            !(attr->wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL))) {
            continue;
        }
        // The same interface id can turn up at more than one index. The first entry wins, so that
        // the interface is described once.
        bool listed = false;
        for (const OrvTypeLibInterface& known : *interfaces) {
            listed = listed || IsEqualIID(known.iid, attr->guid);
        }
        if (listed) continue;
        OrvBstr name;
        ORV_RETURN_IF_FAILED(
            library->GetDocumentation(static_cast<INT>(index), name.put(), nullptr, nullptr, nullptr));
        // The last field is true only for a dispinterface without a vtable half. A dual interface
        // also arrives as TKIND_DISPATCH, but its TYPEFLAG_FDUAL makes the field false, which
        // later selects the universal marshaler.
        interfaces->push_back(OrvTypeLibInterface{
            attr->guid, std::wstring(name.get() ? name.get() : L"", name.Length()),
            kind == TKIND_DISPATCH && !(attr->wTypeFlags & TYPEFLAG_FDUAL)});
    }
    return S_OK;
}

// Holds no state of its own, so one instance can serve every caller. The private methods ending in
// Of do the type library work and may throw std::bad_alloc, which their public counterparts turn
// into E_OUTOFMEMORY.
class OrvSystemRegistry final : public OrvRegistryBackend {
public:
    HRESULT LoadScript(HINSTANCE module, UINT resourceId, std::wstring* script) override {
        // Clears what an earlier call left behind, so that LastErrorOr does not report a stale
        // error.
        SetLastError(0);
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
        if (!found) return LastErrorOr(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
        HGLOBAL loaded = LoadResource(module, found);
        const DWORD size = SizeofResource(module, found);
        const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (!text) return LastErrorOr(E_FAIL);
        script->clear();
        // An empty resource is an empty script, not a failure. It has to return here, because
        // MultiByteToWideChar rejects a length of zero.
        if (size == 0) return S_OK;
        // The size is passed explicitly because resource data need not end in a null character.
        // This first call only measures; with an explicit size the count includes no added
        // terminator, so the script gets exactly the converted characters.
        const int length = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0);
        if (length <= 0) return LastErrorOr(E_FAIL);
        script->resize(static_cast<std::size_t>(length));
        if (MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), &(*script)[0], length) !=
            length) {
            return LastErrorOr(E_FAIL);
        }
        return S_OK;
    }

    HRESULT GetModulePath(HINSTANCE module, std::wstring* path) override {
        // A path may be longer than MAX_PATH: grow until it fits.
        for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
            // GetModuleFileNameW cuts a path that does not fit and returns the full capacity, so
            // only a smaller length proves that the path is whole. A path of 300 characters fills
            // the 260 of the first round and fits in the 520 of the second.
            path->resize(capacity);
            SetLastError(0);
            const DWORD length = GetModuleFileNameW(module, &(*path)[0], capacity);
            if (length == 0) return LastErrorOr(E_FAIL);
            if (length < capacity) {
                path->resize(length);
                return S_OK;
            }
        }
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }

    HRESULT Apply(const std::vector<OrvRegistryOperation>& operations,
                  OrvRegistryObserver* observer) override {
        return OrvApplyRegistryOperations(operations, observer);
    }

    HRESULT KeyExists(OrvRegistryRoot root, const std::wstring& key, bool* exists) override {
        return OrvRegistryKeyExists(root, key, exists);
    }

    HRESULT SaveTree(OrvRegistryRoot root, const std::wstring& key, OrvSavedTree* tree) override {
        return OrvSaveRegistryTree(root, key, tree);
    }

    // OrvRegistryTransaction calls this from its destructor through RollBack, where an escaping
    // exception would end the process; running out of memory therefore has to come back as a
    // result.
    HRESULT RestoreTree(const OrvSavedTree& tree) override {
        try {
            return OrvRestoreRegistryTree(tree);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT RegisterTypeLib(HINSTANCE module) override {
        try {
            return RegisterTypeLibOf(module);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT UnregisterTypeLib(HINSTANCE module) override {
        try {
            return UnregisterTypeLibOf(module);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT DescribeTypeLib(HINSTANCE module, OrvTypeLibDescription* description) override {
        try {
            return DescribeTypeLibOf(module, description);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    HRESULT DescribeTypeLibOf(HINSTANCE module, OrvTypeLibDescription* description) {
        // Filled apart and moved out at the end, so a failure at any step leaves the caller's
        // description as it was.
        OrvTypeLibDescription result;
        ORV_RETURN_IF_FAILED(GetModulePath(module, &result.path));
        OrvComPtr<ITypeLib> library;
        // REGKIND_NONE loads the library without registering it, so describing it leaves the
        // registry alone.
        ORV_RETURN_IF_FAILED(LoadTypeLibEx(result.path.c_str(), REGKIND_NONE, library.put()));
        ORV_RETURN_IF_FAILED(CollectAutomationInterfaces(library.get(), &result.interfaces));
        {
            OrvLibAttr attr(library.get());
            ORV_RETURN_IF_FAILED(library->GetLibAttr(attr.put()));
            result.libid = attr->guid;
            result.majorVersion = attr->wMajorVerNum;
            result.minorVersion = attr->wMinorVerNum;
            result.lcid = attr->lcid;
            // Taken from the library's own target system, not from the architecture of the running
            // process; it decides between the win64 and win32 key.
            result.win64 = attr->syskind == SYS_WIN64;
            result.flags = attr->wLibFlags;
        }
        OrvBstr text;
        // Index -1 asks for the documentation of the library itself instead of one of its types;
        // the second string is its help string.
        ORV_RETURN_IF_FAILED(library->GetDocumentation(-1, nullptr, text.put(), nullptr, nullptr));
        result.text.assign(text.get() ? text.get() : L"", text.Length());
        // The help files are looked for beside the library, as the system's
        // registration does when it is given no folder.
        const std::size_t folderEnd = result.path.find_last_of(L"\\/");
        // The separator is dropped as well: C:\Apps\a.dll gives C:\Apps. Without a separator the
        // folder stays empty.
        if (folderEnd != std::wstring::npos) result.helpFolder = result.path.substr(0, folderEnd);
        *description = std::move(result);
        return S_OK;
    }

    HRESULT RegisterTypeLibOf(HINSTANCE module) {
        std::wstring path;
        ORV_RETURN_IF_FAILED(GetModulePath(module, &path));
        OrvComPtr<ITypeLib> library;
        // Loading with REGKIND_NONE leaves the registration to the explicit call below, whose
        // result goes back to the caller.
        ORV_RETURN_IF_FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()));
        // The SDK declares the path writable; it only reads it.
        return ::RegisterTypeLib(library.get(), &path[0], nullptr);
    }

    // The id, version, locale and target system to remove are read from the module's library, so
    // the file must still be present and loadable when its registration is removed.
    HRESULT UnregisterTypeLibOf(HINSTANCE module) {
        std::wstring path;
        ORV_RETURN_IF_FAILED(GetModulePath(module, &path));
        OrvComPtr<ITypeLib> library;
        ORV_RETURN_IF_FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()));
        OrvLibAttr attr(library.get());
        ORV_RETURN_IF_FAILED(library->GetLibAttr(attr.put()));
        return UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                 attr->syskind);
    }
};

}  // namespace

// The instance is created on the first call and stays owned by this function; callers share the
// pointer and must not delete it.
OrvRegistryBackend* OrvSystemRegistryBackend() {
    static OrvSystemRegistry registry;
    return &registry;
}
