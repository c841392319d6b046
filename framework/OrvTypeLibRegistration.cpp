/*
 * Turns the description of a type library into the registry operations that register or remove it,
 * without touching the registry itself. Both modes work from key paths built once from the
 * library's id, version, locale and architecture, so removal names the same keys that registration
 * wrote. Removal runs from the innermost library key outward, because each outer key can go only
 * after the keys inside it. The operations are gathered in a local list and handed to the caller
 * in one step at the end.
 */
#include "framework/OrvTypeLibRegistration.h"

#include <new>

namespace {

// Takes the lowest digit first and puts each next one in front, without leading zeros: 1033 gives
// 9, 0, 4 and so \"409\". The loop tests at its end so that zero still yields \"0\", which a
// neutral locale or a minor version of 0 needs.
std::wstring Hex(unsigned long number) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[number % 16]);
        number /= 16;
    } while (number);
    return text;
}

std::wstring Braced(REFGUID guid) {
    // A GUID in braces takes 38 characters, plus the terminating null.
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

OrvRegistryOperation Operation(OrvRegistryAction action, const std::wstring& key) {
    OrvRegistryOperation operation;
    operation.action = action;
    operation.root = OrvRegistryRoot::ClassesRoot;
    operation.key = key;
    return operation;
}

// The value name stays empty, which addresses the key's default value, and the type stays String.
OrvRegistryOperation SetDefault(const std::wstring& key, const std::wstring& text) {
    OrvRegistryOperation operation = Operation(OrvRegistryAction::SetValue, key);
    operation.text = text;
    return operation;
}

// The system's universal marshaler, which marshals an automation interface
// from its type library, and its marshaler of plain IDispatch calls, which
// a dispinterface needs.
const wchar_t kUniversalMarshaler[] = L"{00020424-0000-0000-C000-000000000046}";
const wchar_t kDispatchMarshaler[] = L"{00020420-0000-0000-C000-000000000046}";

}  // namespace

HRESULT OrvTypeLibOperations(const OrvTypeLibDescription& library, OrvRegistrationMode mode,
                             std::vector<OrvRegistryOperation>* operations) {
    if (!operations) return E_POINTER;
    try {
        // Each path extends the one before. Version 1.10 with locale 0 in a 64-bit library ends in
        // \1.a\0\win64.
        const std::wstring libraryKey = L"TypeLib\\" + Braced(library.libid);
        const std::wstring versionKey =
            libraryKey + L"\\" + Hex(library.majorVersion) + L"." + Hex(library.minorVersion);
        const std::wstring localeKey = versionKey + L"\\" + Hex(library.lcid);
        const std::wstring fileKey = localeKey + (library.win64 ? L"\\win64" : L"\\win32");
        std::vector<OrvRegistryOperation> result;
        if (mode == OrvRegistrationMode::Register) {
            // No CreateKey is needed: SetValue creates a missing key together with its parents.
            result.push_back(SetDefault(versionKey, library.text));
            result.push_back(SetDefault(versionKey + L"\\FLAGS", std::to_wstring(library.flags)));
            result.push_back(SetDefault(versionKey + L"\\HELPDIR", library.helpFolder));
            result.push_back(SetDefault(fileKey, library.path));
            for (const OrvTypeLibInterface& automation : library.interfaces) {
                const std::wstring key = L"Interface\\" + Braced(automation.iid);
                const wchar_t* marshaler =
                    automation.dispatchOnly ? kDispatchMarshaler : kUniversalMarshaler;
                result.push_back(SetDefault(key, automation.name));
                result.push_back(SetDefault(key + L"\\ProxyStubClsid", marshaler));
                result.push_back(SetDefault(key + L"\\ProxyStubClsid32", marshaler));
                result.push_back(SetDefault(key + L"\\TypeLib", Braced(library.libid)));
                // A second value in the TypeLib key, beside the default one: the operation is
                // built as a default value and then given its name.
                OrvRegistryOperation version = SetDefault(
                    key + L"\\TypeLib",
                    Hex(library.majorVersion) + L"." + Hex(library.minorVersion));
                version.valueName = L"Version";
                result.push_back(version);
            }
        } else {
            // Only this library's file goes for certain: the other processor
            // architecture may have registered the same version beside it.
            result.push_back(Operation(OrvRegistryAction::DeleteTree, fileKey));
            // Its text is empty, so any subkey still there keeps the key: with win64 deleted, a
            // remaining win32 holds the locale.
            result.push_back(Operation(OrvRegistryAction::DeleteTreeIfUnused, localeKey));
            OrvRegistryOperation version =
                Operation(OrvRegistryAction::DeleteTreeIfUnused, versionKey);
            // Registration writes these two subkeys itself, so they must not count as use by
            // others; without the exception they would keep the version key in place. A remaining
            // locale key still does.
            version.text = L"FLAGS\\HELPDIR";
            result.push_back(version);
            result.push_back(Operation(OrvRegistryAction::DeleteTreeIfUnused, libraryKey));
            for (const OrvTypeLibInterface& automation : library.interfaces) {
                result.push_back(Operation(OrvRegistryAction::DeleteTree,
                                           L"Interface\\" + Braced(automation.iid)));
            }
        }
        // Growing the list first means that running out of memory here happens before anything is
        // appended.
        operations->reserve(operations->size() + result.size());
        operations->insert(operations->end(), result.begin(), result.end());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
