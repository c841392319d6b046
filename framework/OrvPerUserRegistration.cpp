/*
 * Picks the scope of a registration and reshapes lists of registry operations for the current
 * user. The command line gives the scope; one function rewrites classes-root operations to lie
 * below the user's classes key, and another derives from a list the parent keys to delete when
 * empty. That one looks only at CurrentUser operations, so it finds the moved keys only after the
 * move has run. Both build their result aside and swap it in last, so running out of memory leaves
 * the caller's vector as it was.
 */
#include "framework/OrvPerUserRegistration.h"

#include "framework/OrvAsciiText.h"

#include <new>
#include <string>
#include <string_view>

HRESULT OrvParseInstallCommandLine(const OLECHAR* commandLine, OrvRegistrationScope* scope) {
    if (!scope) return E_POINTER;
    const std::wstring_view text = commandLine ? std::wstring_view(commandLine) : std::wstring_view();
    if (text.empty()) {
        *scope = OrvRegistrationScope::Machine;
    } else if (orv::EqualsAsciiNoCase(text, L"user")) {
        *scope = OrvRegistrationScope::User;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT OrvMoveClassesRootToUser(std::vector<OrvRegistryOperation>* operations) {
    if (!operations) return E_POINTER;
    try {
        std::vector<OrvRegistryOperation> moved = *operations;
        for (OrvRegistryOperation& operation : moved) {
            if (operation.root != OrvRegistryRoot::ClassesRoot) continue;
            operation.root = OrvRegistryRoot::CurrentUser;
            // An empty path named the root itself, which the registry refuses
            // to touch; it names the user's root now, refused alike.
            if (!operation.key.empty()) operation.key = ORV_USER_CLASSES_KEY L"\\" + operation.key;
        }
        operations->swap(moved);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT OrvUserClassesParentRemovals(const std::vector<OrvRegistryOperation>& operations,
                                     std::vector<OrvRegistryOperation>* removals) {
    if (!removals) return E_POINTER;
    static const std::wstring_view kClasses = ORV_USER_CLASSES_KEY L"\\";
    try {
        std::vector<OrvRegistryOperation> result;
        for (const OrvRegistryOperation& operation : operations) {
            const std::wstring_view key = operation.key;
            if (operation.root != OrvRegistryRoot::CurrentUser || key.size() <= kClasses.size() ||
                !orv::EqualsAsciiNoCase(key.substr(0, kClasses.size()), kClasses)) {
                continue;
            }
            // The search starts behind the prefix: Software\Classes\CLSID\{id} ends at the
            // backslash after CLSID and gives Software\Classes\CLSID, while
            // Software\Classes\Foo.Bar finds none and is skipped.
            const std::size_t end = key.find(L'\\', kClasses.size());
            if (end == std::wstring_view::npos) continue;  // a key of its own, no parent of ours
            OrvRegistryOperation parent;
            parent.action = OrvRegistryAction::DeleteKeyIfEmpty;
            parent.root = OrvRegistryRoot::CurrentUser;
            parent.key.assign(key.substr(0, end));
            bool listed = false;
            // Registry key names ignore case, so CLSID and clsid count as one parent and are
            // listed once.
            for (const OrvRegistryOperation& seen : result) {
                listed = listed || orv::EqualsAsciiNoCase(seen.key, parent.key);
            }
            if (!listed) result.push_back(std::move(parent));
        }
        removals->swap(result);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
