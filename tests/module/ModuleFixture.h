// Each test loads the module afresh: the module object is started as at
// process attach and stopped as at detach, and the test fails if anything it
// created still holds the module's lock count at the end.
#pragma once

#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"

#include <gtest/gtest.h>

namespace orvtest {

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, g_orvEventLogModule.GetLockCount()) << "an earlier test left a lock";
        OrvEventLogModuleStart(nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(0, g_orvEventLogModule.GetLockCount()) << "something of this test is still alive";
        OrvEventLogModuleStop();
    }

    static LONG LockCount() { return g_orvEventLogModule.GetLockCount(); }

    static OrvComPtr<IClassFactory> Factory() {
        OrvComPtr<IClassFactory> factory;
        EXPECT_EQ(S_OK, DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, factory.put_void()));
        return factory;
    }
};

// A pointer value that no call should leave behind.
inline void* Sentinel() { return reinterpret_cast<void*>(static_cast<uintptr_t>(0xdeadbeef)); }

}  // namespace orvtest
