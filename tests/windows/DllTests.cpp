// The built OrvEventLog.dll loaded with LoadLibrary: its exports by name and
// by ordinal, DllCanUnloadNow over the life of what it hands out, and its
// resources.
#include "tests/module/ModuleScript.h"
#include "ModuleExports.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "VersionResource.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvtest;

namespace {

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

const WORD kLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033
// The standard resource types, as wide names.
const wchar_t* const kString = MAKEINTRESOURCEW(6);
const wchar_t* const kVersion = MAKEINTRESOURCEW(16);
const wchar_t* const kManifest = MAKEINTRESOURCEW(24);

// Each test loads the module and frees it again. The function pointers are valid only between
// SetUp and TearDown, and the holders local to a test body are released before TearDown frees the
// library.
class BuiltDll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(BuiltModulePath().c_str());
        ASSERT_NE(nullptr, module);
        canUnloadNow = ExportOf<CanUnloadNow>(module, "DllCanUnloadNow");
        getClassObject = ExportOf<GetClassObject>(module, "DllGetClassObject");
        ASSERT_NE(nullptr, canUnloadNow);
        ASSERT_NE(nullptr, getClassObject);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, when module may still be null.
        if (module) FreeLibrary(module);
    }

    // Asks the DLL's export directly, without the registry. A failure here does not stop the test
    // and may leave the holder empty, so a caller that depends on it checks first.
    OrvComPtr<IClassFactory> Factory() {
        OrvComPtr<IClassFactory> factory;
        EXPECT_EQ(S_OK, getClassObject(CLSID_OrvEventLog, IID_IClassFactory, factory.put_void()));
        return factory;
    }

    HMODULE module = nullptr;
    CanUnloadNow canUnloadNow = nullptr;
    GetClassObject getClassObject = nullptr;
};

TEST_F(BuiltDll, ExportsTheFiveFunctionsByNameAndOrdinal) {
    const char* const names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                 "DllUnregisterServer", "DllInstall"};
    // The names stand in ordinal order, and ordinals start at 1 while the array starts at 0:
    // ordinal 1 is names[0], DllCanUnloadNow, and ordinal 5 is names[4], DllInstall.
    for (WORD ordinal = 1; ordinal <= 5; ++ordinal) {
        SCOPED_TRACE(names[ordinal - 1]);
        const FARPROC byName = GetProcAddress(module, names[ordinal - 1]);
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
    }
    // No sixth ordinal may exist, so an export added after the five fails here.
    EXPECT_EQ(nullptr, GetProcAddress(module, MAKEINTRESOURCEA(6)));
}

// Keeps exactly one kind of object alive at each check: first the factory, then the accessor, then
// the enumerator, then a server lock. Releasing the previous holder before asking is what shows
// that the remaining one holds the module by itself.
TEST_F(BuiltDll, CanUnloadOnlyWhenNothingItHandedOutIsAlive) {
    EXPECT_EQ(S_OK, canUnloadNow());
    OrvComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(S_FALSE, canUnloadNow());

    OrvComPtr<IOrvEventLog> accessor;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvEventLog, accessor.put_void()));
    factory.reset();
    EXPECT_EQ(S_FALSE, canUnloadNow());

    // An enumerator made from a reply outlives the accessor and holds the module.
    BstrVariant reply(L"-NoMess,All 1,1\t-Type \"Error\" -SQN 9 -Domain 2 -Number 3 "
                      L"-TimeStamp 1000000000\t");
    OrvRetrievalParams params = {};
    OrvComPtr<IEnumEvents> enumerator;
    ASSERT_EQ(S_OK, accessor->UnpackEnumEvents(reply.get(), &params, enumerator.put()));
    accessor.reset();
    EXPECT_EQ(S_FALSE, canUnloadNow());
    enumerator.reset();
    EXPECT_EQ(S_OK, canUnloadNow());

    // The lock is taken through one factory reference and undone through another fetched later.
    // S_FALSE in between, with no holder left, shows that the lock outlasts the reference it was
    // taken through. Each TRUE needs its FALSE, or the final S_OK would not come.
    factory = Factory();
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory.reset();
    EXPECT_EQ(S_FALSE, canUnloadNow());
    factory = Factory();
    ASSERT_EQ(S_OK, factory->LockServer(FALSE));
    factory.reset();
    EXPECT_EQ(S_OK, canUnloadNow());
}

TEST_F(BuiltDll, HandsOutOneFactoryAndRefusesOtherClasses) {
    OrvComPtr<IClassFactory> first = Factory();
    OrvComPtr<IClassFactory> second = Factory();
    EXPECT_EQ(first.get(), second.get());
    // Starts as a non-null junk value, so that finding nullptr afterwards proves that the refused
    // call cleared the output. The interface id merely serves as a GUID that is not the class's.
    void* out = reinterpret_cast<void*>(static_cast<uintptr_t>(0xdeadbeef));
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(IID_IOrvEventLog, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, getClassObject(CLSID_OrvEventLog, IID_IClassFactory, nullptr));
}

// Copies the resource by its size, so zero bytes inside it survive. The result is empty when the
// id does not exist in kLanguage. The locked bytes belong to the loaded module and need no
// freeing.
std::string ResourceBytes(HMODULE module, const wchar_t* type, WORD id) {
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), kLanguage);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module, found));
}

TEST_F(BuiltDll, CarriesItsResourcesInLanguage1033) {
    // String resources are stored in blocks of 16, numbered from 1. For string 100, 100 / 16 is 6,
    // plus 1 gives block 7, which holds the ids 96 to 111.
    const struct {
        const wchar_t* type;
        WORD id;
    } resources[] = {
        {L"REGISTRY", 101},
        {L"TYPELIB", 1},
        {kString, 100 / 16 + 1},  // the block that holds string 100
        {kVersion, 1},
        {kManifest, 1},
        {kManifest, 2},
    };
    for (const auto& r : resources) {
        SCOPED_TRACE(testing::Message() << "resource " << r.id);
        EXPECT_NE(nullptr, FindResourceExW(module, r.type, MAKEINTRESOURCEW(r.id), kLanguage));
    }
}

// Compares every byte and the length, so a script stored as wide text, or with a terminator added,
// would fail.
TEST_F(BuiltDll, TheRegistrationScriptIsTheScriptFileAsEightBitText) {
    EXPECT_EQ(std::string(kModuleScript), ResourceBytes(module, L"REGISTRY", 101));
}

TEST_F(BuiltDll, TheTypeLibraryResourceIsTheLibrary) {
    OrvComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it, so the test leaves the registry as it
    // was.
    ASSERT_EQ(S_OK, LoadTypeLibEx(BuiltModulePath().c_str(), REGKIND_NONE, library.put()));
    OrvBstr name;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"ORVEVENTLOGLib"), name.get());
}

TEST_F(BuiltDll, TheProjectNameIsString100) {
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters without the terminator, and "OrvEventLog" has
    // 11.
    EXPECT_EQ(11, LoadStringW(module, 100, text, 64));
    EXPECT_EQ(std::wstring(L"OrvEventLog"), text);
}

TEST_F(BuiltDll, TheVersionResourceMarksTheModuleSelfRegistering) {
    std::string block = VersionBlock(BuiltModulePath());
    ASSERT_FALSE(block.empty()) << "no version resource";
    const VS_FIXEDFILEINFO* fixed = FixedVersionInfo(block);
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } strings[] = {
        {L"FileDescription", L"OrvEventLog Module"},
        {L"InternalName", L"OrvEventLog"},
        {L"OLESelfRegister", L""},
    };
    for (const auto& s : strings) {
        SCOPED_TRACE(Narrow(s.name));
        const std::optional<std::wstring> value = VersionString(block, s.name);
        // OLESelfRegister has an empty value, so its presence is what counts. The optional keeps a
        // missing string apart from an empty one, and the fatal check guards the dereference
        // below.
        ASSERT_TRUE(value);
        EXPECT_EQ(std::wstring(s.value), *value);
    }
}

// The assembly manifest (1) and the module's own dependency manifest (2),
// which the loader reads when it loads the module.
TEST_F(BuiltDll, BothManifestsAreOnesTheSystemAccepts) {
    for (WORD id : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "manifest " << id);
        const std::string manifest = ResourceBytes(module, kManifest, id);
        // The declaration must be at offset 0, with no byte order mark or blank before it. A
        // missing resource fails here too, because find on the empty string gives npos.
        EXPECT_EQ(0u, manifest.find("<?xml"));
        ACTCTXW context = {};
        context.cbSize = sizeof(context);
        context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.hModule = module;
        context.lpResourceName = MAKEINTRESOURCEW(id);
        const std::wstring path = BuiltModulePath();
        // lpSource is a bare pointer into path, so path has to be a named variable that lives
        // until CreateActCtxW returns.
        context.lpSource = path.c_str();
        HANDLE activation = CreateActCtxW(&context);
        // CreateActCtxW reports failure as INVALID_HANDLE_VALUE, not null. The context is only
        // created, which makes the system parse the manifest, and is released without being
        // activated.
        ASSERT_NE(INVALID_HANDLE_VALUE, activation) << "error " << GetLastError();
        ReleaseActCtx(activation);
    }
}

}  // namespace
