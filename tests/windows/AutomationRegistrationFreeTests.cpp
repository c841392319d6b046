// A late-bound client of the automation layer with nothing registered, as
// the guide tells a program to deploy it: the client manifest with the
// dependency of OrvEventLogAuto.dependency.manifest copied in, beside the
// program as <program>.exe.manifest, and the three DLLs beside both, in the
// Wine prefix where nothing of ours is registered. The reader found by its
// program id opens a log, which takes OrvEventLog's class and the
// simulator's through the same manifest, and its type library loads.
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "OrvHolders.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace orvtest;

namespace {

// The ids of the automation layer, from its registration script.
GUID GuidOf(const wchar_t* text) {
    GUID guid = GUID_NULL;
    EXPECT_EQ(NOERROR, CLSIDFromString(const_cast<LPOLESTR>(text), &guid)) << Narrow(text);
    return guid;
}
const GUID kReaderClass = GuidOf(L"{" ORV_AUTO_CLSID L"}");
const GUID kLibrary = GuidOf(L"{" ORV_AUTO_LIBID L"}");

// Invoke by name, the arguments in the order a script writes them.
HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, VARIANT* argument,
               VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS params = {argument, nullptr, argument ? 1u : 0u, 0};
    EXCEPINFO exception = {};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                        nullptr);
    if (FAILED(hr)) {
        ADD_FAILURE() << Narrow(name) << ": "
                      << Narrow(exception.bstrDescription ? exception.bstrDescription : L"");
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

TEST(AutomationRegistrationFree, NothingOfTheLayerIsRegisteredInThisPrefix) {
    for (const std::wstring& key :
         {L"CLSID\\" + Braced(kReaderClass), std::wstring(L"OrvEventLog.Reader"),
          std::wstring(L"OrvEventLog.Reader.1"), L"TypeLib\\" + Braced(kLibrary)}) {
        SCOPED_TRACE(Narrow(key));
        EXPECT_FALSE(KeyExists(key));
        EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + key, HKEY_CURRENT_USER));
    }
}

// In a single-threaded apartment, as a script host or Office has.
void ReadThroughTheManifests() {
    for (const wchar_t* progId : {L"OrvEventLog.Reader", L"OrvEventLog.Reader.1"}) {
        SCOPED_TRACE(Narrow(progId));
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
        OrvComPtr<IDispatch> reader;
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reader.put_void()));
        OrvVariant url;
        url.get()->vt = VT_BSTR;
        url.get()->bstrVal = SysAllocString(L"/plant1/EVENTLOGS/1");
        EXPECT_EQ(S_OK, Invoke(reader.get(), L"Open", DISPATCH_METHOD, url.get(), nullptr));
        OrvVariant count;
        EXPECT_EQ(S_OK, Invoke(reader.get(), L"Count", DISPATCH_PROPERTYGET, nullptr, count.get()));
        EXPECT_EQ(VT_I4, count.get()->vt);
        EXPECT_EQ(300, count.get()->lVal);  // a fresh simulated log's history
    }
    // Every DLL came from the client's folder.
    for (const wchar_t* dll : {L"OrvEventLogAuto.dll", L"OrvEventLog.dll",
                               L"OrvControllerSim.dll"}) {
        EXPECT_TRUE(SamePath(BuiltModulePath(dll), LoadedModulePath(dll)))
            << Narrow(LoadedModulePath(dll));
    }
    OrvComPtr<ITypeLib> library;
    ASSERT_EQ(S_OK, LoadRegTypeLib(kLibrary, 1, 0, 0x409, library.put()));
    OrvBstr help;
    EXPECT_EQ(S_OK, library->GetDocumentation(-1, nullptr, help.put(), nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"OrvEventLog Automation 1.0 Type Library"),
              std::wstring(help.get(), help.Length()));
}

TEST(AutomationRegistrationFree, TheReaderReadsALogAndItsTypeLibraryLoads) {
    HRESULT initialised = E_FAIL;
    std::thread client([&] {
        initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(initialised)) return;
        ReadThroughTheManifests();
        CoUninitialize();
    });
    client.join();
    EXPECT_EQ(S_OK, initialised);
}

}  // namespace
