/*
 * Builds registry operations and turns them into one-line text. The builders start from Make,
 * which sets action, root and key, and then add the fields their action uses. Describe goes the
 * other way: it prints action, root and key for each operation and appends only the parts that
 * mean something for that action. PrintTo passes that text to the stream GoogleTest supplies, so
 * expected and actual operations read alike in a failure.
 */
#include "RegistryOperationPrinting.h"

#include "tests/support/OrvTestHelpers.h"

namespace orvtest {

namespace {

// A root outside the four cases falls through to "?", so an odd operation still prints.
const char* RootName(OrvRegistryRoot root) {
    switch (root) {
        case OrvRegistryRoot::ClassesRoot: return "HKCR";
        case OrvRegistryRoot::CurrentUser: return "HKCU";
        case OrvRegistryRoot::LocalMachine: return "HKLM";
        case OrvRegistryRoot::Users: return "HKU";
    }
    return "?";
}

// Fields not set here keep the defaults of OrvRegistryOperation. SetString relies on that: it sets
// no type.
OrvRegistryOperation Make(OrvRegistryAction action, const std::wstring& key,
                          OrvRegistryRoot root) {
    OrvRegistryOperation operation;
    operation.action = action;
    operation.root = root;
    operation.key = key;
    return operation;
}

}  // namespace

// Example: SetDword(L"Key", L"", 5) under ClassesRoot gives "SetValue HKCR\Key [(default)] = d 5",
// and DeleteValue of Name gives "DeleteValue HKCR\Key [Name]".
std::string Describe(const OrvRegistryOperation& operation) {
    std::string text;
    switch (operation.action) {
        case OrvRegistryAction::DeleteTree: text = "DeleteTree "; break;
        case OrvRegistryAction::CreateKey: text = "CreateKey "; break;
        case OrvRegistryAction::SetValue: text = "SetValue "; break;
        case OrvRegistryAction::DeleteValue: text = "DeleteValue "; break;
        case OrvRegistryAction::DeleteTreeIfUnused: text = "DeleteTreeIfUnused "; break;
        case OrvRegistryAction::DeleteKeyIfEmpty: text = "DeleteKeyIfEmpty "; break;
    }
    text += RootName(operation.root);
    text += "\\" + Narrow(operation.key);
    if (operation.action == OrvRegistryAction::SetValue ||
        operation.action == OrvRegistryAction::DeleteValue) {
        text += " [" + (operation.valueName.empty() ? std::string("(default)")
                                                     : Narrow(operation.valueName)) + "]";
    }
    // This action keeps its list of removable subkeys in text, the field that holds the data of a
    // string value elsewhere.
    if (operation.action == OrvRegistryAction::DeleteTreeIfUnused) {
        text += " but '" + Narrow(operation.text) + "'";
    }
    if (operation.action == OrvRegistryAction::SetValue) {
        // The letter d or s keeps the number 5 and the string '5' apart. Every type but Dword
        // prints text, not number.
        if (operation.type == OrvRegistryValueType::Dword) {
            text += " = d " + std::to_string(operation.number);
        } else {
            text += " = s '" + Narrow(operation.text) + "'";
        }
    }
    return text;
}

OrvRegistryOperation CreateKey(const std::wstring& key, OrvRegistryRoot root) {
    return Make(OrvRegistryAction::CreateKey, key, root);
}

OrvRegistryOperation DeleteTree(const std::wstring& key, OrvRegistryRoot root) {
    return Make(OrvRegistryAction::DeleteTree, key, root);
}

OrvRegistryOperation SetString(const std::wstring& key, const std::wstring& name,
                               const std::wstring& text, OrvRegistryRoot root) {
    OrvRegistryOperation operation = Make(OrvRegistryAction::SetValue, key, root);
    operation.valueName = name;
    operation.text = text;
    return operation;
}

OrvRegistryOperation SetDword(const std::wstring& key, const std::wstring& name, DWORD number,
                              OrvRegistryRoot root) {
    OrvRegistryOperation operation = Make(OrvRegistryAction::SetValue, key, root);
    operation.valueName = name;
    operation.type = OrvRegistryValueType::Dword;
    operation.number = number;
    return operation;
}

OrvRegistryOperation DeleteValue(const std::wstring& key, const std::wstring& name,
                                 OrvRegistryRoot root) {
    OrvRegistryOperation operation = Make(OrvRegistryAction::DeleteValue, key, root);
    operation.valueName = name;
    return operation;
}

OrvRegistryOperation DeleteTreeIfUnused(const std::wstring& key, const std::wstring& removable,
                                        OrvRegistryRoot root) {
    OrvRegistryOperation operation = Make(OrvRegistryAction::DeleteTreeIfUnused, key, root);
    operation.text = removable;
    return operation;
}

}  // namespace orvtest

// Stands outside orvtest because argument-dependent lookup searches the namespace of the
// operation's type, not that of its helpers.
void PrintTo(const OrvRegistryOperation& operation, std::ostream* out) {
    *out << orvtest::Describe(operation);
}
