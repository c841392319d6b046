// Allocation failures while the module creates its class factory and its
// objects: E_OUTOFMEMORY, nothing handed out, nothing left alive, the lock
// count back where it was. Only the native build can make allocations fail.
#include "CountingOuter.h"
#include "ModuleFixture.h"
#include "platform/OrvAllocationFaults.h"

#include <gtest/gtest.h>

using namespace orvtest;
namespace fault = orv::platform;

namespace {

class CreationFaults : public LoadedModule {
protected:
    void SetUp() override {
        if (!fault::AllocationFaultsSupported()) GTEST_SKIP() << "allocations cannot fail here";
        LoadedModule::SetUp();
    }
    void TearDown() override {
        fault::FailAllocationAfter(0);
        if (fault::AllocationFaultsSupported()) LoadedModule::TearDown();
    }
};

TEST_F(CreationFaults, TheFactoryCannotBeAllocated) {
    fault::FailAllocationAfter(1);
    void* out = Sentinel();
    EXPECT_EQ(E_OUTOFMEMORY, DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, LockCount());
    // Nothing was cached: the next request creates it.
    OrvComPtr<IClassFactory> factory = Factory();
    EXPECT_TRUE(factory);
}

struct CreationCase {
    const char* name;
    bool aggregated;
};

TEST_F(CreationFaults, EveryAllocationOfACreationMayFail) {
    const CreationCase cases[] = {{"plain", false}, {"aggregated", true}};
    OrvComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOuter outer;
        IUnknown* const pUnkOuter = c.aggregated ? &outer : nullptr;
        const IID& iid = c.aggregated ? IID_IUnknown : IID_IOrvEventLog;
        // Fail the first allocation, then the second, ... until creation no
        // longer reaches the failing one.
        bool created = false;
        for (unsigned long k = 1; k <= 20 && !created; ++k) {
            SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
            fault::FailAllocationAfter(k);
            void* out = Sentinel();
            const HRESULT hr = factory->CreateInstance(pUnkOuter, iid, &out);
            fault::FailAllocationAfter(0);
            if (hr == S_OK) {
                created = true;
                EXPECT_GT(k, 1ul) << "creation allocates nothing that can fail";
                static_cast<IUnknown*>(out)->Release();
            } else {
                EXPECT_EQ(E_OUTOFMEMORY, hr);
                EXPECT_EQ(nullptr, out);
            }
            EXPECT_EQ(1, LockCount());
            EXPECT_EQ(1, outer.refs);
            EXPECT_EQ(outer.addRefs, outer.releases);
        }
        EXPECT_TRUE(created);
    }
}

}  // namespace
