// OrvEventLogPS.dll's self-registration in the prefix's registry. The
// client's callback and sink ids belong to the connection component, whose
// maker may have registered a proxy of its own for them: that registration
// stays as it was through our registration and our removal, while the
// interfaces that name no other proxy are ours to register and remove.
#include "LongPathCopy.h"
#include "ModuleExports.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "connection/OrvConnection.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

const std::wstring kOurProxy = L"{BD7F7098-E68E-440E-8A4A-4DC4838B6294}";
// Planted only as text in registry values; these tests make no class key for it.
const std::wstring kForeignProxy = L"{0E0E0E0E-AAAA-BBBB-CCCC-DDDDDDDDDDDD}";

std::wstring InterfaceKey(REFIID iid) { return L"Interface\\" + Braced(iid); }

// Loads the DLL at path, calls its parameterless export and lets the module go again, so that each
// call stands alone, as a run of regsvr32 does. A module that does not load, or that lacks the
// export, gives E_FAIL, which the callers see as a failed registration or removal.
HRESULT CallExport(const char* name,
                   const std::wstring& path = ProgramFolder() + L"OrvEventLogPS.dll") {
    using Entry = HRESULT(STDAPICALLTYPE*)();
    const HMODULE module = LoadLibraryW(path.c_str());
    EXPECT_NE(nullptr, module);
    if (!module) return E_FAIL;
    const auto entry = ExportOf<Entry>(module, name);
    const HRESULT hr = entry ? entry() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

// Creates the key with any missing parents and sets its default value. A failed ASSERT leaves only
// this function; the calling test runs on.
void SetDefault(const std::wstring& key, const std::wstring& text) {
    HKEY created = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &created, nullptr));
    // The size is in bytes and includes the terminating null: a braced id of 38 characters is
    // written as 39 * 2 = 78 bytes.
    RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(created);
}

// Another maker's proxy for an interface, as its installer writes it.
void PlantForeignProxy(REFIID iid, const wchar_t* name) {
    SetDefault(InterfaceKey(iid), name);
    SetDefault(InterfaceKey(iid) + L"\\NumMethods", L"4");
    SetDefault(InterfaceKey(iid) + L"\\ProxyStubClsid32", kForeignProxy);
}

std::optional<std::wstring> ProxyOf(REFIID iid) {
    return ReadString(InterfaceKey(iid) + L"\\ProxyStubClsid32");
}

// Photographs the touched keys before each test and checks after it that the registry reads the
// same, so that the tests can register, plant and delete freely and run in any order.
class ProxyRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        for (const IID* iid : kTouched) {
            original_.push_back(RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(*iid)));
        }
        // The proxy's class key goes last, after the interfaces: TearDown finds it with back() and
        // builds its own list in the same order for the comparison.
        original_.push_back(RegistryTree(HKEY_CLASSES_ROOT, L"CLSID\\" + kOurProxy));
    }
    // What the prefix had, put back.
    void TearDown() override {
        // Our removal comes first, then the interface keys are deleted whole, since the removal
        // leaves another maker's proxy standing and a failed test may not have deleted what it
        // planted.
        CallExport("DllUnregisterServer");
        for (const IID* iid : kTouched) RegDeleteTreeW(HKEY_CLASSES_ROOT, InterfaceKey(*iid).c_str());
        // A tree lists its own key first, so an empty one means that the proxy was not registered
        // before the test. Otherwise registering again brings the keys back; the snapshot itself
        // is only compared, never written.
        if (!original_.back().empty()) {
            EXPECT_EQ(S_OK, CallExport("DllRegisterServer"));
        }
        std::vector<std::vector<std::wstring>> now;
        for (const IID* iid : kTouched) now.push_back(RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(*iid)));
        now.push_back(RegistryTree(HKEY_CLASSES_ROOT, L"CLSID\\" + kOurProxy));
        EXPECT_EQ(original_, now);
        RemovePathLengthCopies();
    }

    // The interfaces whose keys the tests plant, check or compare. The first two can carry another
    // maker's proxy; the third is expected to be ours in every case.
    static constexpr const IID* kTouched[] = {&IID_IOrvEventCallback, &IID_IOrvEventSink,
                                              &IID_IOrvEventLog};

private:
    std::vector<std::vector<std::wstring>> original_;
};

TEST_F(ProxyRegistration, AnotherMakersProxyIsNeitherTakenOverNorRemoved) {
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "another proxy registered first" : "no other proxy");
        // Both passes start without our registration, so that what is found after registering was
        // written by this pass.
        ASSERT_EQ(S_OK, CallExport("DllUnregisterServer"));
        if (foreign) {
            PlantForeignProxy(IID_IOrvEventCallback, L"IOrvEventCallback");
            PlantForeignProxy(IID_IOrvEventSink, L"IOrvEventSink");
        }
        // Taken after the planting and before our registration: the state that the foreign keys
        // must still have after both calls.
        const std::vector<std::wstring> callback =
            RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventCallback));
        const std::vector<std::wstring> sink =
            RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventSink));

        ASSERT_EQ(S_OK, CallExport("DllRegisterServer"));
        // Another proxy on the callback and the sink must not keep our own interface and class
        // from being registered.
        EXPECT_EQ(std::optional<std::wstring>(kOurProxy), ProxyOf(IID_IOrvEventLog));
        EXPECT_TRUE(KeyExists(L"CLSID\\" + kOurProxy + L"\\InProcServer32"));
        if (foreign) {
            EXPECT_EQ(callback, RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventCallback)));
            EXPECT_EQ(sink, RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventSink)));
        } else {
            EXPECT_EQ(std::optional<std::wstring>(kOurProxy), ProxyOf(IID_IOrvEventCallback));
            EXPECT_EQ(std::optional<std::wstring>(kOurProxy), ProxyOf(IID_IOrvEventSink));
            EXPECT_EQ(std::optional<std::wstring>(L"IOrvEventSink"),
                      ReadString(InterfaceKey(IID_IOrvEventSink)));
        }

        ASSERT_EQ(S_OK, CallExport("DllUnregisterServer"));
        // Our own interface and the class key go in both passes, whoever holds the other two
        // interfaces.
        EXPECT_FALSE(KeyExists(InterfaceKey(IID_IOrvEventLog)));
        EXPECT_FALSE(KeyExists(L"CLSID\\" + kOurProxy));
        if (foreign) {
            EXPECT_EQ(callback, RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventCallback)));
            EXPECT_EQ(sink, RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventSink)));
            // The removal rightly left these keys, so the test deletes them itself.
            RegDeleteTreeW(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventCallback).c_str());
            RegDeleteTreeW(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventSink).c_str());
        } else {
            // With no other maker involved the whole interface key goes, not just the proxy named
            // below it.
            EXPECT_FALSE(KeyExists(InterfaceKey(IID_IOrvEventCallback)));
            EXPECT_FALSE(KeyExists(InterfaceKey(IID_IOrvEventSink)));
        }
    }
}

// As the servers: from a path that COM cannot load the proxies from, nothing
// is written, and an earlier registration stays whole.
TEST_F(ProxyRegistration, APathTooLongToLoadFromIsRefusedFirst) {
    // The registration from the usual folder is the baseline that a refused one must leave
    // untouched.
    ASSERT_EQ(S_OK, CallExport("DllRegisterServer"));
    std::vector<std::wstring> before;
    for (const IID* iid : kTouched) {
        const std::vector<std::wstring> tree = RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(*iid));
        before.insert(before.end(), tree.begin(), tree.end());
    }
    const std::vector<std::wstring> factory = RegistryTree(HKEY_CLASSES_ROOT, L"CLSID\\" + kOurProxy);
    // MAX_PATH is 260 with the terminating null counted, so 259 characters is the longest path
    // that fits. That one must register; 260, the first beyond it, and 300 must be refused.
    for (const std::size_t length : {259u, 260u, 300u}) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        const std::wstring path = CopyAtPathLength(L"OrvEventLogPS.dll", length);
        const HRESULT hr = CallExport("DllRegisterServer", path);
        if (length < MAX_PATH) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(std::optional<std::wstring>(path),
                      ReadString(L"CLSID\\" + kOurProxy + L"\\InProcServer32"));
            // The copy's path now stands in the registry. Registering from the usual folder again
            // restores the baseline, without which the comparisons for 260 and 300 would fail.
            ASSERT_EQ(S_OK, CallExport("DllRegisterServer"));
            continue;
        }
        // Win32 error 206 (0xCE), ERROR_FILENAME_EXCED_RANGE, as an HRESULT.
        EXPECT_EQ(static_cast<HRESULT>(0x800700CE), hr);
        std::vector<std::wstring> after;
        for (const IID* iid : kTouched) {
            const std::vector<std::wstring> tree = RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(*iid));
            after.insert(after.end(), tree.begin(), tree.end());
        }
        // Compares the interfaces, and the next line the class key, so a refusal that came after a
        // first write would show in one of them.
        EXPECT_EQ(before, after);
        EXPECT_EQ(factory, RegistryTree(HKEY_CLASSES_ROOT, L"CLSID\\" + kOurProxy));
    }
}

// An interface key that names no proxy but holds another registration of the
// interface gets our proxy beside it, and keeps the rest when ours goes.
TEST_F(ProxyRegistration, TheRestOfAnInterfacesKeyStays) {
    ASSERT_EQ(S_OK, CallExport("DllUnregisterServer"));
    // Makes the sink's key exist without a ProxyStubClsid32 below it. The id serves as mere text
    // here.
    SetDefault(InterfaceKey(IID_IOrvEventSink) + L"\\TypeLib", kForeignProxy);
    ASSERT_EQ(S_OK, CallExport("DllRegisterServer"));
    EXPECT_EQ(std::optional<std::wstring>(kOurProxy), ProxyOf(IID_IOrvEventSink));
    ASSERT_EQ(S_OK, CallExport("DllUnregisterServer"));
    // The key and its TypeLib subkey are all that may remain: no proxy subkeys and no default
    // value on the interface key. In the last entry the empty brackets are the default value's
    // name, 1 is REG_SZ, and the data keeps its terminating null, which is appended explicitly
    // because a literal would lose it.
    EXPECT_EQ((std::vector<std::wstring>{
                  InterfaceKey(IID_IOrvEventSink), InterfaceKey(IID_IOrvEventSink) + L"\\TypeLib",
                  InterfaceKey(IID_IOrvEventSink) + L"\\TypeLib [] 1: " + kForeignProxy +
                      std::wstring(1, L'\0')}),
              RegistryTree(HKEY_CLASSES_ROOT, InterfaceKey(IID_IOrvEventSink)));
}

}  // namespace
