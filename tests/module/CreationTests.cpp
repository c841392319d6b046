// IClassFactory::CreateInstance without an outer object, and the interface
// table that the created accessor answers QueryInterface from.
#include "ModuleFixture.h"
#include "connection/OrvConnection.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

using PlainCreation = LoadedModule;

TEST_F(PlainCreation, CreatesAWorkingAccessor) {
    OrvComPtr<IClassFactory> factory = Factory();
    OrvComPtr<IOrvEventLog> accessor;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvEventLog, accessor.put_void()));
    ASSERT_TRUE(accessor);
    EXPECT_EQ(2, LockCount());  // the accessor and the client's factory reference
    // The accessor does not need its factory: the count falls by one and the object goes on
    // working.
    factory.reset();
    EXPECT_EQ(1, LockCount());

    // It is COrvEventLog: unbound, it refuses a bad URL and says why.
    EXPECT_EQ(std::nullopt, ErrorTextOf(accessor.get()));
    // The error text is empty before this call and present after it, so it must come from this
    // refusal.
    OrvBstr url = OrvBstr::Copy(L"not a url");
    EXPECT_EQ(E_INVALIDARG, accessor->Init(url.get()));
    EXPECT_TRUE(IsLocatedError(ErrorTextOf(accessor.get()), L"OrvEventLog::Init - Bad Url", {true}));

    // Its last reference destroys it and frees the module.
    accessor.reset();
    EXPECT_EQ(0, LockCount());
}

// Both objects are kept alive for the comparison; had the first been released, the second could
// have been given the same address.
TEST_F(PlainCreation, EachCallCreatesANewObject) {
    OrvComPtr<IClassFactory> factory = Factory();
    OrvComPtr<IUnknown> first, second;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, first.put_void()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, second.put_void()));
    EXPECT_NE(first.get(), second.get());
    // Two accessors and the client's factory reference make 3.
    EXPECT_EQ(3, LockCount());
}

TEST_F(PlainCreation, RefusesANullOutPointer) {
    OrvComPtr<IClassFactory> factory = Factory();
    EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IOrvEventLog, nullptr));
    // Only the factory reference is counted, so the refused call left no accessor behind.
    EXPECT_EQ(1, LockCount());
}

// These interfaces are refused by the accessor's own table, and the failed query must not leave
// the accessor holding the module.
TEST_F(PlainCreation, AnInterfaceTheObjectLacksLeavesNothingAlive) {
    OrvComPtr<IClassFactory> factory = Factory();
    for (const IID* iid : {&IID_IOrvBase, &IID_IEnumEvents, &IID_IClassFactory}) {
        void* out = Sentinel();
        EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, *iid, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(1, LockCount());  // the object is gone again
    }
}

// One table serves both loops of the identity test: as the interface asked for, and, where
// expected is S_OK, as the interface asked through.
struct InterfaceCase {
    const char* name;
    const IID* iid;
    HRESULT expected;
};

// The accessor's interface map: IOrvEventLog (its identity), IOrvSubscribe,
// IOrvHelperBase. IOrvBase is among its bases but not in the map.
const InterfaceCase kInterfaces[] = {
    {"IUnknown", &IID_IUnknown, S_OK},
    {"IOrvEventLog", &IID_IOrvEventLog, S_OK},
    {"IOrvSubscribe", &IID_IOrvSubscribe, S_OK},
    {"IOrvHelperBase", &IID_IOrvHelperBase, S_OK},
    {"IOrvBase", &IID_IOrvBase, E_NOINTERFACE},
    {"IEnumEvents", &IID_IEnumEvents, E_NOINTERFACE},
    {"IOrvEnumInternal", &IID_IOrvEnumInternal, E_NOINTERFACE},
    {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
    {"IOrvHelper", &IID_IOrvHelper, E_NOINTERFACE},
};

// COM requires that every interface of an object give the same IUnknown pointer and the same
// answers. With nine rows, four of them supported, this asks 36 pairs: 16 succeed and lead back to
// identity, 20 are refused.
TEST_F(PlainCreation, AnswersItsInterfaceTableWithOneIdentity) {
    OrvComPtr<IClassFactory> factory = Factory();
    OrvComPtr<IUnknown> identity;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, identity.put_void()));
    OrvComPtr<IOrvEventLog> log;
    ASSERT_EQ(S_OK, identity->QueryInterface(IID_IOrvEventLog, log.put_void()));
    // IOrvEventLog doubles as the identity, so the two addresses are equal without a further
    // query.
    EXPECT_EQ(static_cast<IUnknown*>(log.get()), identity.get());

    for (const InterfaceCase& asked : kInterfaces) {
        // Asked through each interface the object hands out.
        for (const InterfaceCase& through : kInterfaces) {
            // An interface the object refuses gives no pointer to ask through.
            if (FAILED(through.expected)) continue;
            SCOPED_TRACE(testing::Message() << asked.name << " through " << through.name);
            OrvComPtr<IUnknown> via;
            // The holder is typed IUnknown but receives the pointer of the interface named by
            // through. Every COM interface begins with the IUnknown methods, so the query below
            // runs through that interface's own table.
            ASSERT_EQ(S_OK, identity->QueryInterface(*through.iid, via.put_void()));
            void* out = Sentinel();
            EXPECT_EQ(asked.expected, via->QueryInterface(*asked.iid, &out));
            if (FAILED(asked.expected)) {
                EXPECT_EQ(nullptr, out);
                continue;
            }
            // The holder takes over the reference that QueryInterface returned, so it is released
            // even when an assertion below leaves the test.
            OrvComPtr<IUnknown> got = OrvComPtr<IUnknown>::Attach(static_cast<IUnknown*>(out));
            OrvComPtr<IUnknown> gotIdentity;
            ASSERT_EQ(S_OK, got->QueryInterface(IID_IUnknown, gotIdentity.put_void()));
            EXPECT_EQ(identity.get(), gotIdentity.get());
        }
    }
    EXPECT_EQ(E_POINTER, identity->QueryInterface(IID_IOrvEventLog, nullptr));
}

}  // namespace
