// OrvControllerSim.dll as a client meets it on Windows: loaded by file name
// and used through its exports, registered with its own registration, and
// created through the registry by the accessor.
#include "simulator/IOrvSimControl.h"
#include "SimTestSupport.h"
#include "tests/windows/ModuleExports.h"
#include "tests/windows/RegistryReading.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <string>

namespace {

using namespace simtest;

// GetProcAddress returns an untyped address, so the compiler cannot check these signatures against
// the DLL. A wrong parameter list or calling convention would show up as a damaged stack at the
// call.
typedef HRESULT(STDAPICALLTYPE* CanUnloadNowFunction)();
typedef HRESULT(STDAPICALLTYPE* GetClassObjectFunction)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* RegisterFunction)();

// The fixture holds its own load of the DLL for the length of a test and, when the test is over,
// expects it to report that nothing is in use. A test must therefore release its objects before it
// ends, or TearDown fails.
class SimDll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(L"OrvControllerSim.dll");
        ASSERT_NE(nullptr, module);
        canUnloadNow = orvtest::ExportOf<CanUnloadNowFunction>(module, "DllCanUnloadNow");
        getClassObject = orvtest::ExportOf<GetClassObjectFunction>(module, "DllGetClassObject");
        registerServer = orvtest::ExportOf<RegisterFunction>(module, "DllRegisterServer");
        unregisterServer = orvtest::ExportOf<RegisterFunction>(module, "DllUnregisterServer");
        ASSERT_TRUE(canUnloadNow && getClassObject && registerServer && unregisterServer);
        // The exports by ordinal, as the .def file fixes them.
        const void* byName[] = {reinterpret_cast<void*>(canUnloadNow),
                                reinterpret_cast<void*>(getClassObject),
                                reinterpret_cast<void*>(registerServer),
                                reinterpret_cast<void*>(unregisterServer)};
        // Ordinals count from 1 and the array from 0, so ordinal 1 must be DllCanUnloadNow and
        // ordinal 4 DllUnregisterServer. Clients that import by ordinal would call the wrong
        // function if the order changed.
        for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
            EXPECT_EQ(byName[ordinal - 1], reinterpret_cast<void*>(GetProcAddress(
                                               module, MAKEINTRESOURCEA(ordinal))));
        }
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp has failed, and then the module may not have
        // been loaded.
        if (!module) return;
        // Polled, because the module may come out of use a little after the last release. It is
        // asked before FreeLibrary, which can unmap the code that the function pointers lead to.
        EXPECT_TRUE(WaitFor([&] { return canUnloadNow() == S_OK; }))
            << "the module is still in use after the last release";
        FreeLibrary(module);
    }

    // The DLL is loaded by bare file name, so its full path has to be asked of the loaded module
    // before it can be compared with the registered one.
    std::wstring ModulePath() {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        return path;
    }

    HMODULE module = nullptr;
    CanUnloadNowFunction canUnloadNow = nullptr;
    GetClassObjectFunction getClassObject = nullptr;
    RegisterFunction registerServer = nullptr;
    RegisterFunction unregisterServer = nullptr;
};

// StringFromGUID2 writes the GUID with its braces, as registry keys have it. That takes 39
// characters with the terminator, so 64 are enough and the result need not be checked.
std::wstring ClassKey() {
    OLECHAR text[64] = {};
    StringFromGUID2(CLSID_OrvConnection, text, 64);
    return std::wstring(L"CLSID\\") + text;
}

TEST_F(SimDll, ServesThroughItsExportsAndLetsGoWhenReleased) {
    // The starting point for the checks below: without it, S_FALSE could stem from something that
    // was in use before the test.
    EXPECT_EQ(S_OK, canUnloadNow());
    OrvComPtr<IClassFactory> classFactory;
    ASSERT_EQ(S_OK, getClassObject(CLSID_OrvConnection, IID_IClassFactory, classFactory.put_void()));
    EXPECT_EQ(S_FALSE, canUnloadNow());
    OrvComPtr<IUnknown> none;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              getClassObject(CLSID_OrvEventLog, IID_IClassFactory, none.put_void()));
    // IID_IUnknown is the one interface COM lets an aggregating caller ask for, so the refusal is
    // due to the outer object and not to the interface. The class factory merely serves as a
    // non-null outer object.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              classFactory->CreateInstance(classFactory.get(), IID_IUnknown, none.put_void()));

    OrvComPtr<IOrvHelperFactory> factory;
    ASSERT_EQ(S_OK, classFactory->CreateInstance(nullptr, IID_IOrvHelperFactory, factory.put_void()));
    // The objects are released in the order they were made, so each later one has to work, and
    // keep the module in use, without the one that created it.
    classFactory.reset();
    OrvReplyRecord out;
    OrvBstr url = Bstr(L"/c1/EVENTLOGS/1");
    OrvComPtr<IOrvHelper> helper;
    ASSERT_EQ(S_OK, factory->CreateHelper(nullptr, out.get(), url.get(), IID_IOrvHelper, helper.put_void()));
    factory.reset();
    // The helper is the last object left here, and it alone must keep the DLL from being unloaded.
    EXPECT_EQ(S_FALSE, canUnloadNow());

    EXPECT_EQ(L"-NoOfEvents 300",
              Execute(helper.get(), nullptr, L"GET", L"/c1/EVENTLOGS/1", L"NoOfEvents", L"").text);
    OrvComPtr<orvtest::RecordingCallback> callback = orvtest::RecordingCallback::Create();
    OrvInParams rip = AsyncParams(callback.get(), 4);
    ASSERT_EQ(S_OK, Execute(helper.get(), &rip, L"GET", L"/c1/EVENTLOGS/1", L"BufSize", L"").methodHr);
    ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 1; }));
    EXPECT_EQ(L"-NoOfEvents 1000", callback->Results()[0].text);
    helper.reset();
    // The helper is gone, but a worker may still be letting go of the callback. The wait ends when
    // the test holds the last reference.
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; }));
}

TEST_F(SimDll, RegistersItselfAndServesTheAccessorThroughTheRegistry) {
    LONG status = 0;
    // Other tests of this prefix may rely on the registration: it is put
    // back at the end when it was there.
    orvtest::ReadStringValue(ClassKey() + L"\\InprocServer32", nullptr, &status);
    // The value itself is of no interest here; the status tells whether the key was there.
    const bool registeredBefore = status == ERROR_SUCCESS;
    ASSERT_EQ(S_OK, registerServer());
    const std::wstring server =
        orvtest::ReadStringValue(ClassKey() + L"\\InprocServer32", nullptr, &status);
    ASSERT_EQ(ERROR_SUCCESS, status);
    // Compared without regard to case, since Windows paths that differ in case name the same file.
    EXPECT_EQ(0, lstrcmpiW(ModulePath().c_str(), server.c_str())) << Narrow(server);
    // "Both" lets COM create the object directly in the caller's apartment, single-threaded or
    // multithreaded, without a proxy in between.
    EXPECT_EQ(L"Both", orvtest::ReadStringValue(ClassKey() + L"\\InprocServer32",
                                                L"ThreadingModel", &status));
    EXPECT_EQ(ERROR_SUCCESS, status);

    {
        // The inner block ends the life of the accessor, the control interface, the subscription
        // and the sink, so that the DLL can report itself unused right after it.
        OrvComPtr<IOrvEventLog> accessor = orvtest::NewAccessor();
        OrvBstr url = Bstr(L"/ctrl1/EVENTLOGS/1");
        ASSERT_EQ(S_OK, accessor->Init(url.get()));
        LONG count = 0;
        EXPECT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &count));
        EXPECT_EQ(300, count);

        // The control interface created through the registry steers the
        // same simulated controllers.
        OrvComPtr<IOrvSimControl> control;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IOrvSimControl, control.put_void()));
        OrvComPtr<IOrvSubscribe> subscribe;
        ASSERT_EQ(S_OK, accessor.As(IID_IOrvSubscribe, &subscribe));
        OrvComPtr<RecordingSink> sink = RecordingSink::Create();
        OrvEventParams params = SinkParams(sink.get(), 6, 0);
        ULONG cookie = 0;
        // Subscribed before the event is posted, so the sink sees exactly that change: one event,
        // numbered 301 after the 300 that the log starts with.
        ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
        ASSERT_EQ(S_OK, Post(control.get(), L"/ctrl1/EVENTLOGS/1"));
        ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == 1; }));
        EXPECT_EQ(L"-ChangeCount 1 -Url /ctrl1/EVENTLOGS/1 -SeqNo 301", sink->Events()[0].text);
        EXPECT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &count));
        EXPECT_EQ(301, count);
        ASSERT_EQ(S_OK, subscribe->Unsubscribe(nullptr, cookie));
    }
    // Windows keeps a DLL loaded through the registry until it is asked to
    // free unused ones; ours says it may go once the simulator has ended.
    EXPECT_TRUE(WaitFor([&] { return canUnloadNow() == S_OK; }));
    // COM may drop its own load of the DLL here. The fixture's load keeps the module mapped, so
    // the function pointers used below stay valid.
    CoFreeUnusedLibraries();

    ASSERT_EQ(S_OK, unregisterServer());
    orvtest::ReadStringValue(ClassKey() + L"\\InprocServer32", nullptr, &status);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, status);
    OrvComPtr<IUnknown> none;
    // The module is still loaded by the fixture at this point, yet creation fails: COM finds the
    // class through the registry, not among loaded modules.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_OrvConnection, nullptr,
                                                    CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                    none.put_void()));
    if (registeredBefore) {
        EXPECT_EQ(S_OK, registerServer());
    }
}

}  // namespace
