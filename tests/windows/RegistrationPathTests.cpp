// Both servers registered from folders whose full paths are 258 to 300
// characters long. COM reads an in-process server's path, and the type
// library functions a library's, into MAX_PATH characters with the
// terminator: up to 259 characters the server registers and is created
// through its registration; from 260 on it is refused before anything is
// written, and an earlier registration from a short path stays whole.
//
// Each case compares the registry keys of the server (its program ids, class
// key, application id and, for OrvEventLog, type library) before and after.
#include "LongPathCopy.h"
#include "ModuleExports.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "connection/OrvConnection.h"
#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvtest;

namespace {

// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE).
const HRESULT kPathTooLong = static_cast<HRESULT>(0x800700CE);

struct Server {
    const wchar_t* file;
    const CLSID* clsid;
    std::vector<std::wstring> keys;  // every key of its registration below HKCR
};

const Server kServers[] = {
    {L"OrvEventLog.dll", &CLSID_OrvEventLog,
     {L"OrvEventLog.OrvEventLog.1", L"OrvEventLog.OrvEventLog", ClassKey(),
      L"AppID\\{006433C9-3731-4B13-8301-B0D3BC72D054}",
      L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib)}},
    {L"OrvControllerSim.dll", &CLSID_OrvConnection,
     {L"OrvControllerSim.ControllerSim.1", L"OrvControllerSim.ControllerSim",
      L"CLSID\\" + Braced(CLSID_OrvConnection), L"AppID\\{08563341-261D-40D6-86DA-55985BE78A42}"}},
};

std::vector<std::wstring> Registration(const Server& server) {
    std::vector<std::wstring> lines;
    for (const std::wstring& key : server.keys) {
        const std::vector<std::wstring> tree = RegistryTree(HKEY_CLASSES_ROOT, key);
        lines.insert(lines.end(), tree.begin(), tree.end());
    }
    return lines;
}

using Entry = HRESULT(STDAPICALLTYPE*)();

// DllRegisterServer or DllUnregisterServer of the DLL at path, as regsvr32
// calls it; the module's own view of its path is checked on the way.
HRESULT CallExport(const std::wstring& path, const char* name) {
    const HMODULE module = LoadLibraryW(path.c_str());
    EXPECT_NE(nullptr, module) << Narrow(path) << " does not load: " << GetLastError();
    if (!module) return E_FAIL;
    wchar_t loaded[1024] = {};
    EXPECT_EQ(path.size(), GetModuleFileNameW(module, loaded, 1024));
    const auto entry = ExportOf<Entry>(module, name);
    const HRESULT hr = entry ? entry() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

// The file that serves the class when a client creates it.
std::wstring CreatedFrom(const Server& server) {
    OrvComPtr<IUnknown> object;
    const HRESULT hr = CoCreateInstance(*server.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                        object.put_void());
    EXPECT_EQ(S_OK, hr) << std::hex << hr;
    if (FAILED(hr)) return L"";
    const auto inproc = ReadString(L"CLSID\\" + Braced(*server.clsid) + L"\\InprocServer32");
    return inproc.value_or(L"");
}

class RegistrationPath : public ::testing::Test {
protected:
    // The registration that the other tests may have left stays as it was.
    void SetUp() override {
        for (const Server& server : kServers) original_.push_back(Registration(server));
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kServers); ++i) {
            const std::wstring bin = ProgramFolder() + kServers[i].file;
            CallExport(bin, "DllUnregisterServer");
            if (!original_[i].empty()) {
                EXPECT_EQ(S_OK, CallExport(bin, "DllRegisterServer"));
            }
            EXPECT_EQ(original_[i], Registration(kServers[i])) << Narrow(kServers[i].file);
        }
        // COM may still hold a copy it loaded: free what it can first.
        CoFreeUnusedLibrariesEx(0, 0);
        RemovePathLengthCopies();
    }

private:
    ComThread com_;
    std::vector<std::vector<std::wstring>> original_;
};

TEST_F(RegistrationPath, AServerRegistersOnlyFromAPathItCanBeLoadedFrom) {
    for (const Server& server : kServers) {
        const std::wstring bin = ProgramFolder() + server.file;
        for (const std::size_t length : {258u, 259u, 260u, 261u, 300u}) {
            SCOPED_TRACE(Narrow(server.file) + " at " + std::to_string(length) + " characters");
            const std::wstring path = CopyAtPathLength(server.file, length);
            // An earlier registration from the build's folder, in working order.
            ASSERT_EQ(S_OK, CallExport(bin, "DllRegisterServer"));
            const std::vector<std::wstring> earlier = Registration(server);
            ASSERT_FALSE(earlier.empty());
            if (length < MAX_PATH) {
                EXPECT_EQ(S_OK, CallExport(path, "DllRegisterServer"));
                EXPECT_TRUE(SamePath(path, CreatedFrom(server)));
                EXPECT_EQ(S_OK, CallExport(path, "DllUnregisterServer"));
                EXPECT_TRUE(Registration(server).empty());
                // And from nothing: registered and removed, nothing is left.
                EXPECT_EQ(S_OK, CallExport(path, "DllRegisterServer"));
                EXPECT_EQ(S_OK, CallExport(path, "DllUnregisterServer"));
                EXPECT_TRUE(Registration(server).empty());
            } else {
                EXPECT_EQ(kPathTooLong, CallExport(path, "DllRegisterServer"));
                EXPECT_EQ(earlier, Registration(server));
                EXPECT_TRUE(SamePath(bin, CreatedFrom(server)));
                // Over nothing, it leaves nothing.
                ASSERT_EQ(S_OK, CallExport(bin, "DllUnregisterServer"));
                EXPECT_EQ(kPathTooLong, CallExport(path, "DllRegisterServer"));
                EXPECT_TRUE(Registration(server).empty());
            }
        }
    }
}

}  // namespace
