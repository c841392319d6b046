// IClassFactory::CreateInstance with an outer object: the inner IUnknown that
// the outer object keeps, the delegation of the contained interfaces, the
// identity of the aggregate, and the refusal of any interface but IUnknown.
#include "CountingOuter.h"
#include "ModuleFixture.h"
#include "platform/OrvAllocationFaults.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

class Aggregation : public LoadedModule {
protected:
    void SetUp() override {
        LoadedModule::SetUp();
        factory = Factory();
        ASSERT_TRUE(factory);
    }
    void TearDown() override {
        factory.reset();
        LoadedModule::TearDown();
        // Whatever the test did, its references to the outer object balance.
        EXPECT_EQ(1, outer.refs);
        EXPECT_EQ(outer.addRefs, outer.releases);
    }

    // The aggregate's inner IUnknown, which the outer object then holds.
    void Aggregate() {
        ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown,
                                                reinterpret_cast<void**>(&outer.inner)));
        ASSERT_NE(nullptr, outer.inner);
    }
    void ReleaseInner() {
        if (outer.inner) outer.inner->Release();
        outer.inner = nullptr;
    }

    OrvComPtr<IClassFactory> factory;
    CountingOuter outer;
};

TEST_F(Aggregation, TheOuterObjectReceivesTheInnerUnknown) {
    Aggregate();
    EXPECT_NE(static_cast<IUnknown*>(&outer), outer.inner);
    // The aggregate does not count the outer object, which holds it.
    EXPECT_EQ(1, outer.refs);
    EXPECT_EQ(0, outer.addRefs);
    // The aggregate lives and holds the module.
    EXPECT_EQ(2, LockCount());

    // The inner IUnknown keeps the aggregate's own count ...
    EXPECT_EQ(2u, outer.inner->AddRef());
    EXPECT_EQ(1u, outer.inner->Release());
    EXPECT_EQ(0, outer.addRefs);
    // ... answers IUnknown with itself ...
    OrvComPtr<IUnknown> self;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IUnknown, self.put_void()));
    EXPECT_EQ(outer.inner, self.get());
    self.reset();
    EXPECT_TRUE(outer.asked.empty());

    // ... and at 0 destroys the aggregate.
    ReleaseInner();
    EXPECT_EQ(1, LockCount());
}

TEST_F(Aggregation, ContainedInterfacesDelegateToTheOuterObject) {
    Aggregate();
    IOrvEventLog* log = nullptr;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IOrvEventLog, reinterpret_cast<void**>(&log)));
    // The reference that came with it was taken on the outer object.
    EXPECT_EQ(2, outer.refs);
    EXPECT_EQ(3u, log->AddRef());
    EXPECT_EQ(3, outer.refs);
    EXPECT_EQ(2u, log->Release());
    EXPECT_EQ(2, outer.refs);

    // QueryInterface on it asks the outer object; the identity is the outer's.
    IUnknown* identity = nullptr;
    ASSERT_EQ(S_OK, log->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
    identity->Release();
    IOrvSubscribe* subscribe = nullptr;
    ASSERT_EQ(S_OK, log->QueryInterface(IID_IOrvSubscribe, reinterpret_cast<void**>(&subscribe)));
    ASSERT_EQ(2u, outer.asked.size());
    EXPECT_TRUE(IsEqualIID(IID_IUnknown, outer.asked[0]));
    EXPECT_TRUE(IsEqualIID(IID_IOrvSubscribe, outer.asked[1]));
    IUnknown* subscribeIdentity = nullptr;
    ASSERT_EQ(S_OK, subscribe->QueryInterface(IID_IUnknown,
                                              reinterpret_cast<void**>(&subscribeIdentity)));
    EXPECT_EQ(static_cast<IUnknown*>(&outer), subscribeIdentity);
    subscribeIdentity->Release();
    subscribe->Release();

    // None of this touched the aggregate's own count.
    EXPECT_EQ(2u, outer.inner->AddRef());
    EXPECT_EQ(1u, outer.inner->Release());

    log->Release();
    EXPECT_EQ(1, outer.refs);
    ReleaseInner();
}

TEST_F(Aggregation, TheInnerUnknownAnswersTheAccessorsTable) {
    Aggregate();
    const struct {
        const char* name;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"IOrvEventLog", &IID_IOrvEventLog, S_OK},
        {"IOrvSubscribe", &IID_IOrvSubscribe, S_OK},
        {"IOrvHelperBase", &IID_IOrvHelperBase, S_OK},
        {"IOrvBase", &IID_IOrvBase, E_NOINTERFACE},
        {"IEnumEvents", &IID_IEnumEvents, E_NOINTERFACE},
        {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* out = Sentinel();
        EXPECT_EQ(c.expected, outer.inner->QueryInterface(*c.iid, &out));
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(2, outer.refs);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(nullptr, out);
        }
        EXPECT_EQ(1, outer.refs);
    }
    // The inner IUnknown never asks the outer object.
    EXPECT_TRUE(outer.asked.empty());
    ReleaseInner();
}

TEST_F(Aggregation, TheContainedAccessorWorks) {
    Aggregate();
    OrvComPtr<IOrvEventLog> log;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IOrvEventLog, log.put_void()));
    OrvBstr url = OrvBstr::Copy(L"/c1/EVENTLOGS");
    EXPECT_EQ(E_INVALIDARG, log->Init(url.get()));
    OrvComPtr<IOrvHelperBase> base;
    ASSERT_EQ(S_OK, outer.inner->QueryInterface(IID_IOrvHelperBase, base.put_void()));
    OrvBstr text;
    ASSERT_EQ(S_OK, base->GetLastErrorInfo(text.put()));
    ASSERT_TRUE(text);
    EXPECT_TRUE(IsLocatedError(std::wstring(text.get(), text.Length()),
                               L"OrvEventLog::Init - Bad Url", {true}));
    log.reset();
    base.reset();
    ReleaseInner();
}

TEST_F(Aggregation, AnyInterfaceButIUnknownIsRefusedBeforeAnythingIsCreated) {
    for (const IID* iid : {&IID_IOrvEventLog, &IID_IOrvSubscribe, &IID_IClassFactory}) {
        orv::platform::ResetAllocationCount();
        void* out = Sentinel();
        EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, *iid, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(0ul, orv::platform::CountedAllocations());  // natively: no object was made
        EXPECT_EQ(1, LockCount());
        EXPECT_EQ(0, outer.addRefs);
        EXPECT_TRUE(outer.asked.empty());
    }
    EXPECT_EQ(E_POINTER, factory->CreateInstance(&outer, IID_IUnknown, nullptr));
}

}  // namespace
