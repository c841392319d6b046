// What regsvr32 writes for OrvEventLogAuto.dll, machine-wide (below
// HKEY_CLASSES_ROOT) and per user with /n /i:user (below
// HKEY_CURRENT_USER\Software\Classes): both program ids, the class with its
// in-process server and threading model "Apartment", the type library and
// the automation interfaces that the system's marshaler serves from it; and
// that per-user removal leaves nothing. (Wine does not find a program id
// below the user's classes, so the per-user registration is checked by its
// keys.)
#include "OrvEventLogAuto_idl.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace orvtest;

namespace {

using Names = std::vector<std::wstring>;

const std::wstring kUserClasses = L"Software\\Classes\\";

std::wstring ClassKeyOfReader() { return L"CLSID\\" + Braced(CLSID_Reader); }
std::wstring TypeLibKeyOfReader() { return L"TypeLib\\" + Braced(LIBID_OrvEventLog); }

const IID* const kAutomationInterfaces[] = {&IID_IOrvEventLogReader, &IID_IOrvEvents,
                                            &IID_IOrvEvent, &DIID__IOrvEventLogReaderEvents};

// Every key and value of the registration below root\prefix.
void ExpectReaderRegistration(HKEY root, const std::wstring& prefix) {
    auto read = [&](const std::wstring& key, const wchar_t* name = L"") {
        return ReadString(prefix + key, name, root);
    };
    using Text = std::optional<std::wstring>;
    EXPECT_EQ(Text(L"OrvEventLog Reader"), read(L"OrvEventLog.Reader.1"));
    EXPECT_EQ(Text(Braced(CLSID_Reader)), read(L"OrvEventLog.Reader.1\\CLSID"));
    EXPECT_EQ(Text(L"OrvEventLog Reader"), read(L"OrvEventLog.Reader"));
    EXPECT_EQ(Text(Braced(CLSID_Reader)), read(L"OrvEventLog.Reader\\CLSID"));
    EXPECT_EQ(Text(L"OrvEventLog.Reader.1"), read(L"OrvEventLog.Reader\\CurVer"));

    const std::wstring classKey = ClassKeyOfReader();
    EXPECT_EQ((Names{L"InprocServer32", L"ProgID", L"TypeLib", L"VersionIndependentProgID"}),
              SubkeyNames(prefix + classKey, root));
    EXPECT_EQ(Text(L"OrvEventLog.Reader.1"), read(classKey + L"\\ProgID"));
    EXPECT_EQ(Text(L"OrvEventLog.Reader"), read(classKey + L"\\VersionIndependentProgID"));
    EXPECT_EQ(Text(Braced(LIBID_OrvEventLog)), read(classKey + L"\\TypeLib"));
    EXPECT_EQ(Text(L"Apartment"), read(classKey + L"\\InprocServer32", L"ThreadingModel"));
    const Text server = read(classKey + L"\\InprocServer32");
    ASSERT_TRUE(server);
    EXPECT_TRUE(SamePath(BuiltModulePath(L"OrvEventLogAuto.dll"), *server)) << Narrow(*server);

    const Text file = read(TypeLibKeyOfReader() + L"\\1.0\\409\\" +
                           (sizeof(void*) == 8 ? L"win64" : L"win32"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(SamePath(BuiltModulePath(L"OrvEventLogAuto.dll"), *file)) << Narrow(*file);
    for (const IID* iid : kAutomationInterfaces) {
        const std::wstring key = L"Interface\\" + Braced(*iid);
        SCOPED_TRACE(Narrow(key));
        // The universal marshaler for the dual interfaces, the IDispatch
        // marshaler for the outgoing dispinterface.
        EXPECT_EQ(Text(iid == &DIID__IOrvEventLogReaderEvents
                           ? L"{00020420-0000-0000-C000-000000000046}"
                           : L"{00020424-0000-0000-C000-000000000046}"),
                  read(key + L"\\ProxyStubClsid32"));
        EXPECT_EQ(Text(Braced(LIBID_OrvEventLog)), read(key + L"\\TypeLib"));
    }
}

void ExpectNothingOfTheReader(HKEY root, const std::wstring& prefix) {
    std::vector<std::wstring> keys = {L"OrvEventLog.Reader.1", L"OrvEventLog.Reader",
                                      ClassKeyOfReader(), TypeLibKeyOfReader()};
    for (const IID* iid : kAutomationInterfaces) keys.push_back(L"Interface\\" + Braced(*iid));
    for (const std::wstring& key : keys) {
        EXPECT_FALSE(KeyExists(prefix + key, root)) << Narrow(key);
    }
}

TEST(Registered, EveryKeyAndValueForTheMachine) {
    ExpectReaderRegistration(HKEY_CLASSES_ROOT, L"");
}

TEST(Registered, BothProgramIdsCreateTheReaderThroughTheRegistry) {
    for (const wchar_t* progId : {L"OrvEventLog.Reader.1", L"OrvEventLog.Reader"}) {
        SCOPED_TRACE(Narrow(progId));
        CLSID clsid = {};
        ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
        EXPECT_TRUE(IsEqualCLSID(CLSID_Reader, clsid));
        OrvComPtr<IDispatch> reader;
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reader.put_void()));
    }
}

TEST(Unregistered, NothingOfTheReaderIsLeftForTheMachine) {
    ExpectNothingOfTheReader(HKEY_CLASSES_ROOT, L"");
}

TEST(PerUserInstalled, EveryKeyAndValueBelowTheUsersClasses) {
    ExpectReaderRegistration(HKEY_CURRENT_USER, kUserClasses);
    EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + ClassKeyOfReader(), HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(KeyExists(L"Software\\Classes\\" + TypeLibKeyOfReader(), HKEY_LOCAL_MACHINE));
}

TEST(PerUserRemoved, NothingOfTheReaderIsLeft) {
    ExpectNothingOfTheReader(HKEY_CURRENT_USER, kUserClasses);
}

// Where nothing of ours is registered, the DLL's own assembly manifest is
// all a client needs: an activation context made from it finds the class by
// its class id and its program id, and IDispatch its type library.
TEST(RegistrationFree, TheDllsManifestAloneMakesTheReader) {
    const std::wstring path = BuiltModulePath(L"OrvEventLogAuto.dll");
    ACTCTXW context = {};
    context.cbSize = sizeof(context);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE activation = CreateActCtxW(&context);
    ASSERT_NE(INVALID_HANDLE_VALUE, activation) << "error " << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(activation, &cookie));
    {
        // Under Wine a program id gives the context's alias of the class
        // id: the class it names is known by what it creates.
        for (const wchar_t* progId : {L"OrvEventLog.Reader.1", L"OrvEventLog.Reader"}) {
            SCOPED_TRACE(Narrow(progId));
            CLSID clsid = {};
            EXPECT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
            OrvComPtr<IOrvEventLogReader> named;
            EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IOrvEventLogReader, named.put_void()));
        }
        OrvComPtr<IDispatch> reader;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_Reader, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IDispatch, reader.put_void()));
        DISPID id = 0;
        LPOLESTR name[] = {const_cast<LPOLESTR>(L"ReadTable")};
        EXPECT_EQ(S_OK, reader->GetIDsOfNames(IID_NULL, name, 1, LOCALE_USER_DEFAULT, &id));
        EXPECT_EQ(8, id);
    }
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(activation);
    // Without the context there is no such class here.
    OrvComPtr<IDispatch> none;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Reader, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_IDispatch, none.put_void()));
}

}  // namespace
