// DllGetClassObject and the cached class factory; LockServer and
// DllCanUnloadNow over the module's lock count.
#include "ModuleFixture.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace orvtest;

namespace {

// One bit away from OrvEventLog's class id.
const CLSID kOtherClass = {0x70E5DEE2, 0x31DC, 0x4C89,
                           {0x92, 0xC2, 0xF2, 0x5E, 0x51, 0x7F, 0xC3, 0x7A}};

using ClassObjects = LoadedModule;

// Compares addresses while both references are held, so equal pointers mean one shared object and
// not a reused address.
TEST_F(ClassObjects, TheSameFactoryEveryTime) {
    OrvComPtr<IClassFactory> first = Factory();
    OrvComPtr<IClassFactory> second = Factory();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // Its IUnknown is the same object.
    OrvComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, DllGetClassObject(CLSID_OrvEventLog, IID_IUnknown, unknown.put_void()));
    EXPECT_EQ(static_cast<IUnknown*>(first.get()), unknown.get());
}

// Each row carries its own line number, so that a failure inside the shared loop names the row it
// came from.
struct LookupCase {
    int line;
    const CLSID* clsid;
    const IID* iid;
    HRESULT expected;
};

// The rows tell two refusals apart: a known class with an interface the factory lacks gives
// E_NOINTERFACE, while an unknown class gives CLASS_E_CLASSNOTAVAILABLE even though IClassFactory
// is asked for. The last row passes an interface id as the class id, which must not match either.
TEST_F(ClassObjects, LooksTheClassUpAndAsksTheFactoryForTheInterface) {
    const LookupCase cases[] = {
        {__LINE__, &CLSID_OrvEventLog, &IID_IClassFactory, S_OK},
        {__LINE__, &CLSID_OrvEventLog, &IID_IUnknown, S_OK},
        {__LINE__, &CLSID_OrvEventLog, &IID_IOrvEventLog, E_NOINTERFACE},
        {__LINE__, &CLSID_OrvEventLog, &IID_IOrvHelperBase, E_NOINTERFACE},
        {__LINE__, &kOtherClass, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {__LINE__, &CLSID_NULL, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {__LINE__, &IID_IOrvEventLog, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        // The pointer starts as a sentinel, so a null afterwards shows that the failing call
        // cleared it.
        void* out = Sentinel();
        EXPECT_EQ(c.expected, DllGetClassObject(*c.clsid, *c.iid, &out));
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(1, LockCount());  // a client reference to the factory
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(nullptr, out);
        }
        // Back at 0 after every row, so the 1 seen in the next successful row comes from that row
        // alone.
        EXPECT_EQ(0, LockCount());
    }
}

// The pointer is checked before the class: the unknown class gets E_POINTER too, not
// CLASS_E_CLASSNOTAVAILABLE.
TEST_F(ClassObjects, ANullOutPointerIsRefused) {
    EXPECT_EQ(E_POINTER, DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, nullptr));
    EXPECT_EQ(E_POINTER, DllGetClassObject(kOtherClass, IID_IClassFactory, nullptr));
}

TEST_F(ClassObjects, NoClassBeforeStartOrAfterStop) {
    OrvEventLogModuleStop();
    void* out = Sentinel();
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, DllGetClassObject(CLSID_OrvEventLog, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    // A stop is not final; started again, the module hands out a factory as before.
    OrvEventLogModuleStart(nullptr);
    OrvComPtr<IClassFactory> factory = Factory();
    EXPECT_TRUE(factory);
}

TEST_F(ClassObjects, ThreadsRacingForTheFirstFactoryAllGetTheSameOne) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh module each round, so that the first request races again.
        OrvEventLogModuleStop();
        OrvEventLogModuleStart(nullptr);
        // A starting gate: each thread takes one off and spins until the count is 0, so the eight
        // requests begin as close together as possible instead of in the order the threads were
        // started.
        std::atomic<int> waiting{kThreads};
        // Both vectors have their full size before any thread starts and each thread writes only
        // its own slot, so no lock is needed. The pointers are raw because the references outlive
        // their threads and are released below.
        std::vector<IUnknown*> got(kThreads, nullptr);
        std::vector<HRESULT> results(kThreads, E_FAIL);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ComThread com;
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                results[i] = DllGetClassObject(CLSID_OrvEventLog, IID_IUnknown,
                                               reinterpret_cast<void**>(&got[i]));
            });
        }
        // The slots may be read only after every thread has been joined.
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < kThreads; ++i) {
            ASSERT_EQ(S_OK, results[i]) << "round " << round << ", thread " << i;
            ASSERT_EQ(got[0], got[i]) << "round " << round << ", thread " << i;
        }
        // The eight references are all to one factory and count as a single hold on the module.
        EXPECT_EQ(1, LockCount());
        for (IUnknown* p : got) p->Release();
        // The count must be back at 0 here, since the next round begins by stopping the module.
        ASSERT_EQ(0, LockCount()) << "round " << round;
    }
}

TEST_F(ClassObjects, OnlyClientReferencesToTheFactoryHoldTheModule) {
    EXPECT_EQ(S_OK, DllCanUnloadNow());
    OrvComPtr<IClassFactory> factory = Factory();
    EXPECT_EQ(1, LockCount());
    EXPECT_EQ(S_FALSE, DllCanUnloadNow());
    // More references of clients count once.
    OrvComPtr<IClassFactory> again = factory;
    EXPECT_EQ(1, LockCount());
    again.reset();
    EXPECT_EQ(1, LockCount());
    factory.reset();
    EXPECT_EQ(0, LockCount());
    EXPECT_EQ(S_OK, DllCanUnloadNow());
    // The module still caches it: the next request finds it again.
    EXPECT_TRUE(Factory());
}

TEST_F(ClassObjects, LockServerHoldsTheModuleUntilUnlocked) {
    OrvComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    // Locks add up: with the client's reference the count is now 3, and releasing that reference
    // leaves the 2 expected below.
    EXPECT_EQ(S_OK, factory->LockServer(7));  // any non-zero value locks
    factory.reset();
    EXPECT_EQ(2, LockCount());
    EXPECT_EQ(S_FALSE, DllCanUnloadNow());

    // Asking for the factory again holds the module as well, so each reference is reset before
    // DllCanUnloadNow is asked; otherwise S_FALSE could come from the reference and not from the
    // remaining lock.
    factory = Factory();
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory.reset();
    EXPECT_EQ(S_FALSE, DllCanUnloadNow());
    factory = Factory();
    // This second unlock matches the second lock; after the first one the module was still held.
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory.reset();
    EXPECT_EQ(S_OK, DllCanUnloadNow());
}

// Taking hold and letting go are separate steps, so that the test can look at the module in
// between.
struct UnloadCase {
    int line;
    const char* holder;
    // Creates what holds the module and returns how to let it go.
    std::function<std::function<void()>(IClassFactory*)> hold;
};

// Each row must find the module free, hold it and free it again, which also keeps one row's
// leftover from passing as the next row's hold.
TEST_F(ClassObjects, CanUnloadOnlyWhenNothingHoldsTheModule) {
    const UnloadCase cases[] = {
        {__LINE__, "a plain accessor",
         [](IClassFactory* factory) -> std::function<void()> {
             // A raw pointer, because the reference has to survive this function; the returned
             // function releases it and so must be called exactly once.
             IUnknown* accessor = nullptr;
             EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvEventLog,
                                                     reinterpret_cast<void**>(&accessor)));
             return [accessor] { accessor->Release(); };
         }},
        {__LINE__, "an enumerator that outlives its accessor",
         [](IClassFactory* factory) -> std::function<void()> {
             // This holder releases the accessor when the function returns, so afterwards the
             // enumerator alone keeps the module.
             OrvComPtr<IOrvEventLog> accessor;
             EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvEventLog, accessor.put_void()));
             // A header and one record, each ended by a tab: enough for the enumerator to be
             // created.
             BstrVariant reply(L"-NoMess,All 1,1\t-Type \"Warning\" -SQN 7 -Domain 1 -Number 2 "
                               L"-TimeStamp 1000000000\t");
             OrvRetrievalParams params = {};
             IEnumEvents* enumerator = nullptr;
             EXPECT_EQ(S_OK, accessor->UnpackEnumEvents(reply.get(), &params, &enumerator));
             return [enumerator] { enumerator->Release(); };
         }},
        {__LINE__, "a client reference to the factory",
         [](IClassFactory* factory) -> std::function<void()> {
             // The module's own reference does not count, so this one is the first from a client
             // and raises the lock count.
             factory->AddRef();
             return [factory] { factory->Release(); };
         }},
        {__LINE__, "a server lock",
         [](IClassFactory* factory) -> std::function<void()> {
             EXPECT_EQ(S_OK, factory->LockServer(TRUE));
             return [factory] { EXPECT_EQ(S_OK, factory->LockServer(FALSE)); };
         }},
    };
    // The cached factory itself, held by the module only.
    IClassFactory* factory = nullptr;
    {
        // The client reference ends with this block and the count returns to 0. The raw pointer
        // stays valid because the module goes on caching the factory.
        OrvComPtr<IClassFactory> client = Factory();
        factory = client.get();
    }
    for (const UnloadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.holder << " (case at line " << c.line << ")");
        ASSERT_EQ(S_OK, DllCanUnloadNow());
        std::function<void()> letGo = c.hold(factory);
        EXPECT_EQ(S_FALSE, DllCanUnloadNow());
        letGo();
        EXPECT_EQ(S_OK, DllCanUnloadNow());
    }
}

}  // namespace
