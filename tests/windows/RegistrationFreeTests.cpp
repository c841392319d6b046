// A client that uses both DLLs with nothing registered: it runs from a folder
// that holds it, copies of OrvEventLog.dll and OrvControllerSim.dll, and the
// client manifest beside it as <client>.exe.manifest, in a Wine prefix of its
// own where neither DLL was ever registered. Through the manifests alone it
// creates both classes, finds their program ids and loads the type library,
// on a thread of a single-threaded apartment and on one of the
// multithreaded apartment.
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "connection/OrvConnection.h"
#include "OrvEventLog.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace orvtest;

namespace {

std::wstring Text(const OrvTaskMem<OLECHAR>& text) {
    return text.get() ? std::wstring(text.get()) : std::wstring(L"(null)");
}

TEST(RegistrationFree, NeitherDllIsRegisteredInThisPrefix) {
    for (const std::wstring& key :
         {L"CLSID\\" + Braced(CLSID_OrvEventLog), L"CLSID\\" + Braced(CLSID_OrvConnection),
          std::wstring(L"OrvEventLog.OrvEventLog.1"), std::wstring(L"OrvEventLog.OrvEventLog"),
          std::wstring(L"OrvControllerSim.ControllerSim.1"),
          std::wstring(L"OrvControllerSim.ControllerSim"),
          L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib)}) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_FALSE(KeyExists(key));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_CURRENT_USER));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_LOCAL_MACHINE));
    }
}

// Everything a client does through the manifests, in the calling thread's
// apartment.
void UseBothDllsThroughTheManifests() {
    OrvComPtr<IOrvEventLog> log;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvEventLog, log.put_void()));
    OrvComPtr<IOrvHelperFactory> factory;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvHelperFactory, factory.put_void()));
    // Both came from the copies beside the client.
    for (const wchar_t* dll : {L"OrvEventLog.dll", L"OrvControllerSim.dll"}) {
        EXPECT_TRUE(SamePath(BuiltModulePath(dll), LoadedModulePath(dll)))
            << Narrow(LoadedModulePath(dll));
    }

    // The accessor finds the simulator as its connection component the same
    // way, and a fresh simulated log holds its history of 300 events.
    OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/1");
    ASSERT_EQ(S_OK, log->Init(url.get()));
    LONG count = 0;
    EXPECT_EQ(S_OK, log->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(300, count);

    // Both program ids of each class name it, and lead back to the versioned
    // one. Under Wine the id that CLSIDFromProgID gives is the activation
    // context's alias of the class id rather than the class id itself, so
    // the class it names is checked by what it creates.
    static const struct {
        const wchar_t* progId;
        const wchar_t* versioned;
        const CLSID* clsid;
        const IID* iid;  // an interface only that class answers
    } kProgIds[] = {
        {L"OrvEventLog.OrvEventLog.1", L"OrvEventLog.OrvEventLog.1", &CLSID_OrvEventLog,
         &IID_IOrvEventLog},
        {L"OrvEventLog.OrvEventLog", L"OrvEventLog.OrvEventLog.1", &CLSID_OrvEventLog,
         &IID_IOrvEventLog},
        {L"OrvControllerSim.ControllerSim.1", L"OrvControllerSim.ControllerSim.1",
         &CLSID_OrvConnection, &IID_IOrvHelperFactory},
        {L"OrvControllerSim.ControllerSim", L"OrvControllerSim.ControllerSim.1",
         &CLSID_OrvConnection, &IID_IOrvHelperFactory},
    };
    for (const auto& p : kProgIds) {
        SCOPED_TRACE(Narrow(p.progId));
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(S_OK, CLSIDFromProgID(p.progId, &clsid));
        OrvComPtr<IUnknown> object;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, *p.iid,
                                         object.put_void()));
        for (const CLSID* named : {static_cast<const CLSID*>(&clsid), p.clsid}) {
            LPOLESTR text = nullptr;
            EXPECT_EQ(S_OK, ProgIDFromCLSID(*named, &text));
            OrvTaskMem<OLECHAR> progId;
            progId.reset(text);
            EXPECT_EQ(std::wstring(p.versioned), Text(progId));
        }
    }

    OrvComPtr<ITypeLib> library;
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, library.put()));
    OrvBstr name;
    ASSERT_EQ(S_OK, library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"ORVEVENTLOGLib"), std::wstring(name.get(), name.Length()));
    OrvComPtr<ITypeInfo> info;
    EXPECT_EQ(S_OK, library->GetTypeInfoOfGuid(IID_IOrvEventLog, info.put()));
    OrvBstr path;
    ASSERT_EQ(S_OK, QueryPathOfRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, path.put()));
    EXPECT_TRUE(SamePath(BuiltModulePath(L"OrvEventLog.dll"),
                         std::wstring(path.get(), path.Length())))
        << Narrow(std::wstring(path.get(), path.Length()));
}

class RegistrationFreeIn : public ::testing::TestWithParam<COINIT> {};

TEST_P(RegistrationFreeIn, CreatesBothClassesFindsTheProgIdsAndLoadsTheTypeLibrary) {
    HRESULT initialised = E_FAIL;
    std::thread client([&] {
        initialised = CoInitializeEx(nullptr, GetParam());
        if (FAILED(initialised)) return;
        UseBothDllsThroughTheManifests();
        CoUninitialize();
    });
    client.join();
    EXPECT_EQ(S_OK, initialised);
}

INSTANTIATE_TEST_SUITE_P(Apartments, RegistrationFreeIn,
                         ::testing::Values(COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED),
                         [](const ::testing::TestParamInfo<COINIT>& info) {
                             return info.param == COINIT_APARTMENTTHREADED ? "SingleThreaded"
                                                                           : "Multithreaded";
                         });

}  // namespace
