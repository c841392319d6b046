// Reference counts that balance and a module that may go when the last
// object has: what a script host relies on when it frees its objects and
// later unloads the DLL.
#include "AutomationFixture.h"
#include "OrvEventLogAuto_idl.h"
#include "RecordingReceiver.h"
#include "tests/windows/ModuleExports.h"

namespace autotest {
namespace {

using Lifetime = ReaderTest;

// The references held on object, read by an AddRef and Release pair.
ULONG ReferencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

HRESULT ModuleCanUnloadNow() {
    const HMODULE module = GetModuleHandleW(L"OrvEventLogAuto.dll");
    EXPECT_NE(nullptr, module);
    if (!module) return E_FAIL;
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto canUnloadNow = orvtest::ExportOf<CanUnloadNow>(module, "DllCanUnloadNow");
    EXPECT_NE(nullptr, canUnloadNow);
    return canUnloadNow ? canUnloadNow() : E_FAIL;
}

TEST_F(Lifetime, EveryMemberLeavesTheCountsAsTheyWere) {
    OpenReader();
    const ULONG readerReferences = ReferencesOf(reader.get());
    {
        OrvComPtr<IDispatch> events = Call(reader.get(), L"Read", {3}).Object();
        // Ours and the one the result VARIANT held, which is gone with it.
        EXPECT_EQ(1u, ReferencesOf(events.get()));
        OrvComPtr<IDispatch> event = Get(events.get(), L"Item", {2}).Object();
        const ULONG eventReferences = ReferencesOf(event.get());  // ours and the batch's
        EXPECT_EQ(2u, eventReferences);
        for (int round = 0; round < 3; ++round) {
            Get(event.get(), L"Arguments");
            Get(event.get(), L"TimeText");
            Get(event.get(), L"Argument", {99});  // a failure leaks nothing either
            Enumerate(events.get());
            Get(events.get(), L"Item", {1});
            Call(reader.get(), L"ReadNewest", {2});
            Call(reader.get(), L"ReadTable", {2});
            Get(reader.get(), L"Count");
            Call(reader.get(), L"Read", {0});
        }
        EXPECT_EQ(eventReferences, ReferencesOf(event.get()));
        EXPECT_EQ(1u, ReferencesOf(events.get()));
        // Each enumerator holds the batch's events, not the collection.
        OrvComPtr<IEnumVARIANT> walk;
        {
            Outcome enumerator = InvokeId(events.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
            ASSERT_EQ(S_OK, V_UNKNOWN(&enumerator.value)
                                ->QueryInterface(IID_IEnumVARIANT, walk.put_void()));
        }
        OrvComPtr<IEnumVARIANT> clone;
        ASSERT_EQ(S_OK, walk->Clone(clone.put()));
        EXPECT_EQ(1u, ReferencesOf(walk.get()));
        EXPECT_EQ(1u, ReferencesOf(clone.get()));
    }
    EXPECT_EQ(readerReferences, ReferencesOf(reader.get()));
}

TEST_F(Lifetime, TheModuleMayGoOnlyAfterTheLastObject) {
    OpenReader();
    RecordingReceiver callback;
    ASSERT_EQ(S_OK, Call(reader.get(), L"Subscribe", {&callback}).hr);
    OrvComPtr<IDispatch> events = Call(reader.get(), L"Read", {2}).Object();
    OrvComPtr<IDispatch> event = Get(events.get(), L"Item", {1}).Object();
    events.reset();
    reader.reset();
    // The event outlives its batch and its reader, and holds the module.
    EXPECT_EQ(S_FALSE, ModuleCanUnloadNow());
    EXPECT_EQ(1, Get(event.get(), L"Sequence").Long());
    EXPECT_EQ(0u, event->Release());
    event.detach();
    EXPECT_EQ(S_OK, ModuleCanUnloadNow());
    EXPECT_EQ(1u, callback.References());

    // The module starts again for the next reader, type information and all.
    reader = NewReader();
    EXPECT_EQ(S_FALSE, ModuleCanUnloadNow());
    OpenReader();
    EXPECT_EQ(300, Get(reader.get(), L"Count").Long());
    EXPECT_EQ(0u, reader->Release());
    reader.detach();
    EXPECT_EQ(S_OK, ModuleCanUnloadNow());
}

}  // namespace
}  // namespace autotest
