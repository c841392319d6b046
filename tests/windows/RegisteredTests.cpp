// After regsvr32 has registered the built OrvEventLog.dll: every key and value
// of the registration, the registered type library, creation through the
// registry by class id and by program id, and registering a second time.
#include "ExpectedRegistration.h"
#include "ModuleExports.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace orvtest;

namespace {

using Names = std::vector<std::wstring>;

// HKEY_CLASSES_ROOT is the merged view of the machine's and the user's classes, the one that COM's
// lookups go by. The empty prefix puts the keys directly below it.
void ExpectCompleteRegistration() { ExpectEventLogRegistration(HKEY_CLASSES_ROOT, L""); }

TEST(Registered, EveryKeyAndValueOfTheRegistration) { ExpectCompleteRegistration(); }

TEST(Registered, TheTypeLibraryIsRegistered) {
    OrvComPtr<ITypeLib> library;
    // Finds version 1.0 for language 0x409 in the registry and loads the file named there, so an
    // entry that points to a missing file fails here.
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, library.put()));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(LIBID_ORVEVENTLOGLib, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    // The attributes belong to the library and must be given back through it while it is still
    // held.
    library->ReleaseTLibAttr(attr);

    OrvBstr path;
    ASSERT_EQ(S_OK, QueryPathOfRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, path.put()));
    EXPECT_TRUE(SamePath(BuiltModulePath(), std::wstring(path.get(), path.Length())))
        << Narrow(std::wstring(path.get(), path.Length()));
}

TEST(Registered, CreatesTheClassThroughTheRegistry) {
    OrvComPtr<IOrvEventLog> accessor;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvEventLog, accessor.put_void()));
    // It came from the DLL that the registry names.
    ASSERT_NE(nullptr, GetModuleHandleW(L"OrvEventLog.dll"));
    // Without this check a DLL of the same name from another folder could pass the test.
    EXPECT_TRUE(SamePath(BuiltModulePath(), LoadedModulePath(L"OrvEventLog.dll")));

    OrvBstr url = OrvBstr::Copy(L"c1/EVENTLOGS/1");
    // A real call through the new object: the url is refused with E_INVALIDARG and an error text
    // that names the method.
    EXPECT_EQ(E_INVALIDARG, accessor->Init(url.get()));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"OrvEventLog::Init - Bad Url", {true}));
}

TEST(Registered, CreatesTheClassInASingleThreadedApartmentToo) {
    // "Both": the object is made in the caller's apartment, whichever it is.
    HRESULT created = E_FAIL;
    HRESULT initialised = E_FAIL;
    // A thread's apartment cannot be changed while COM is initialised on it, so the
    // single-threaded case gets a thread of its own, whatever the test's thread uses.
    std::thread sta([&] {
        initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            // The inner block releases the object before CoUninitialize; releasing it afterwards
            // would call into a DLL that COM may already have unloaded.
            OrvComPtr<IOrvSubscribe> subscribe;
            created = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IOrvSubscribe, subscribe.put_void());
        }
        CoUninitialize();
    });
    // The results are read only after the join, so the two threads never use them at the same
    // time.
    sta.join();
    EXPECT_EQ(S_OK, initialised);
    EXPECT_EQ(S_OK, created);
}

TEST(Registered, BothProgramIdsNameTheClass) {
    for (const wchar_t* progId : {L"OrvEventLog.OrvEventLog.1", L"OrvEventLog.OrvEventLog"}) {
        SCOPED_TRACE(Narrow(progId));
        CLSID clsid = {};
        // Each id is resolved to the class and the class is then created from the result, so that
        // both steps are proved for the versioned and the unversioned name.
        ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
        EXPECT_TRUE(IsEqualCLSID(CLSID_OrvEventLog, clsid));
        OrvComPtr<IOrvHelperBase> base;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IOrvHelperBase,
                                         base.put_void()));
    }
    OrvTaskMem<OLECHAR> progId;
    LPOLESTR text = nullptr;
    ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_OrvEventLog, &text));
    // ProgIDFromCLSID allocates the string and leaves it to the caller to free, so it is handed to
    // an owner at once. Of the two ids, the versioned one is the answer expected for the class.
    progId.reset(text);
    EXPECT_EQ(std::wstring(L"OrvEventLog.OrvEventLog.1"), progId.get());
}

TEST(Registered, RegisteringAgainRewritesTheClassKeyFromScratch) {
    // What an older registration may have left under the class key.
    HKEY classKey = nullptr;
    // Opens the key rather than creating it: the class must already be registered, or the test
    // stops here.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0,
                                           KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &classKey));
    const wchar_t stale[] = L"stale";
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(classKey, L"Stale", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(stale), sizeof(stale)));
    HKEY staleKey = nullptr;
    // A subkey besides the stale value, since a registration that merely overwrote its own entries
    // would leave both behind.
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(classKey, L"LocalServer32", 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &staleKey, nullptr));
    RegCloseKey(staleKey);
    RegCloseKey(classKey);
    // Proves that the leftover value is in place; otherwise its absence later would say nothing
    // about the registration.
    ASSERT_EQ((Names{L"", L"AppID", L"Stale"}), ValueNames(ClassKey()));

    // What regsvr32 does: load the module and call its registration.
    const HMODULE module = LoadLibraryW(BuiltModulePath().c_str());
    ASSERT_NE(nullptr, module);
    using Registration = HRESULT(STDAPICALLTYPE*)();
    const auto registerServer = ExportOf<Registration>(module, "DllRegisterServer");
    ASSERT_NE(nullptr, registerServer);
    EXPECT_EQ(S_OK, registerServer());
    FreeLibrary(module);

    // The stale value is caught here, as the check takes the class key's values exactly.
    ExpectCompleteRegistration();
    EXPECT_FALSE(KeyExists(ClassKey() + L"\\LocalServer32"));
}

}  // namespace
