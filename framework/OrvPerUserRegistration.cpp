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
