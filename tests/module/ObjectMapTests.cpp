// The module object over an object map of probe classes: class start-up and
// shut-down work, the cache of class factories and its release, classes that
// refuse aggregation, and the factory a client keeps past Term.
#include "CountingOuter.h"
#include "connection/OrvConnection.h"
#include "framework/OrvObjectMap.h"
#include "module/OrvEventLogModule.h"
#include "ModuleFixture.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

// A small class of ours with one interface; counts its live instances and
// its class's start-up and shut-down calls.
template <int Tag>
class CProbe : public CComObjectRootEx<CComMultiThreadModel>, public IOrvBase {
public:
    // Counting in the constructor and destructor covers instances however they are created, alone
    // or inside an aggregate, so a leaked reference shows up as a count above zero in TearDown.
    CProbe() { ++live; }
    ~CProbe() { --live; }
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_INTERFACE_ENTRY(IOrvBase)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* text) override {
        *text = nullptr;
        return S_OK;
    }
    // Each Tag gives a separate class and so a separate counter. CStartingProbe uses the one of
    // CProbe<1>, and CSoloProbe that of CProbe<2>, so neither disturbs the other's checks.
    static inline int live = 0;
};

class CStartingProbe : public CProbe<1> {
public:
    // The conditional yields the counter itself, not a copy, so the increment lands in starts for
    // true and in stops for false.
    static void ObjectMain(bool starting) { (starting ? starts : stops) += 1; }
    static inline int starts = 0;
    static inline int stops = 0;
};

using CSoloProbe = CProbe<2>;

// A class factory that counts its live instances.
class CCountedFactory : public CComClassFactory {
public:
    // Passes the creator function on unchanged, so the factory works like its base class and only
    // its lifetime is observed.
    explicit CCountedFactory(OrvInstanceCreatorFunction create) : CComClassFactory(create) { ++live; }
    ~CCountedFactory() { --live; }
    static inline int live = 0;
};

// Made-up ids that need only differ from each other and from CLSID_OrvEventLog, which the last
// test looks up in vain.
const CLSID kStarting = {0x11111111, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1}};
const CLSID kSolo = {0x22222222, 0, 0, {2, 2, 2, 2, 2, 2, 2, 2}};
const CLSID kCounted = {0x33333333, 0, 0, {3, 3, 3, 3, 3, 3, 3, 3}};

// The map is not const because the module stores each created factory in its entry's pCF. The
// tests address entries by index (0 starting, 1 solo, 2 counted), so new entries belong before the
// end marker but after these. The third is written out by hand to put CCountedFactory in place of
// the usual factory. It creates CStartingProbe objects too but has no ObjectMain, which is why one
// Init raises starts to 1 and not to 2.
OrvObjectMapEntry g_probeMap[] = {
    ORV_OBJECT_ENTRY(kStarting, CStartingProbe, 0),
    ORV_OBJECT_ENTRY_NON_AGGREGATABLE(kSolo, CSoloProbe, 0),
    OrvObjectMapEntry{&kCounted, nullptr,
                      &OrvClassObjectCreator<CComObjectCached<CCountedFactory>>::CreateClassObject,
                      &OrvClassCreator<CStartingProbe>::CreateInstance, nullptr, nullptr},
    ORV_OBJECT_MAP_END,
};

const GUID kLibId = {0x44444444, 0, 0, {4, 4, 4, 4, 4, 4, 4, 4}};

// The module is one global object shared by the whole test program, so each test starts it on the
// probe map and shuts it down again. A test may call Term and Init itself, as long as it leaves
// the module in a state that TearDown can end.
class ProbeModule : public ::testing::Test {
protected:
    void SetUp() override {
        // A lock count left over from an earlier test would falsify the exact counts below, so the
        // test body does not run in that case.
        ASSERT_EQ(0, g_orvEventLogModule.GetLockCount());
        // Has to come before Init, which already calls ObjectMain(true); resetting afterwards
        // would wipe out the start that the tests expect to see.
        CStartingProbe::starts = CStartingProbe::stops = 0;
        g_orvEventLogModule.Init(g_probeMap, instance, &kLibId);
    }
    void TearDown() override {
        // The test's local smart pointers are gone by now, so after Term gives up the cached
        // factories nothing may be left alive. For tests that have already called Term this is a
        // repeated call.
        g_orvEventLogModule.Term();
        EXPECT_EQ(0, g_orvEventLogModule.GetLockCount());
        EXPECT_EQ(0, CStartingProbe::live);
        EXPECT_EQ(0, CSoloProbe::live);
        EXPECT_EQ(0, CCountedFactory::live);
    }

    // The returned pointer holds a client reference of its own, next to the one the module keeps
    // in the map. Until it is released it also accounts for one in the module's lock count.
    static OrvComPtr<IClassFactory> FactoryOf(REFCLSID clsid) {
        OrvComPtr<IClassFactory> factory;
        EXPECT_EQ(S_OK, g_orvEventLogModule.GetClassObject(clsid, IID_IClassFactory,
                                                           factory.put_void()));
        return factory;
    }

    // An arbitrary value that is not null, so that the comparison with GetModuleInstance cannot
    // succeed by way of an unset handle.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000));
};

TEST_F(ProbeModule, KeepsWhatInitWasGiven) {
    EXPECT_EQ(instance, g_orvEventLogModule.GetModuleInstance());
    EXPECT_TRUE(IsEqualGUID(kLibId, g_orvEventLogModule.GetTypeLibId()));
    g_orvEventLogModule.Term();
    // Without the third argument the type library id has to be GUID_NULL; kLibId from the first
    // Init must not linger.
    g_orvEventLogModule.Init(g_probeMap, nullptr);
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, g_orvEventLogModule.GetTypeLibId()));
}

TEST_F(ProbeModule, RunsClassStartUpAndShutDownWork) {
    EXPECT_EQ(1, CStartingProbe::starts);
    EXPECT_EQ(0, CStartingProbe::stops);
    // Only a class that has the work gets an entry for it.
    EXPECT_NE(nullptr, g_probeMap[0].pfnObjectMain);
    EXPECT_EQ(nullptr, g_probeMap[1].pfnObjectMain);
    g_orvEventLogModule.Term();
    EXPECT_EQ(1, CStartingProbe::stops);
    // Term twice does the work once.
    g_orvEventLogModule.Term();
    EXPECT_EQ(1, CStartingProbe::stops);
}

TEST_F(ProbeModule, CreatesEachFactoryOnceAndReleasesItAtTerm) {
    // Init creates no factories. The entry stays empty until a client first asks for the class.
    EXPECT_EQ(nullptr, g_probeMap[2].pCF.load());
    OrvComPtr<IClassFactory> first = FactoryOf(kCounted);
    OrvComPtr<IClassFactory> second = FactoryOf(kCounted);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(1, CCountedFactory::live);
    // The cache holds the factory as IUnknown, hence the cast before the two pointers are
    // compared.
    EXPECT_EQ(static_cast<IUnknown*>(first.get()), g_probeMap[2].pCF.load());
    first.reset();
    second.reset();
    EXPECT_EQ(1, CCountedFactory::live);  // the module's reference

    g_orvEventLogModule.Term();
    EXPECT_EQ(0, CCountedFactory::live);
    EXPECT_EQ(nullptr, g_probeMap[2].pCF.load());

    // A new start creates a new factory.
    g_orvEventLogModule.Init(g_probeMap, instance, &kLibId);
    // The counter was back at 0 after Term, so 1 here means a newly built factory and not the old
    // one revived.
    OrvComPtr<IClassFactory> third = FactoryOf(kCounted);
    EXPECT_EQ(1, CCountedFactory::live);
}

TEST_F(ProbeModule, AFactoryAClientKeepsOutlivesTerm) {
    OrvComPtr<IClassFactory> factory = FactoryOf(kCounted);
    // The factory has two references at this point, the module's and the client's, but only the
    // client's counts as a lock. Were the cached one counted, the module could never report itself
    // unused.
    EXPECT_EQ(1, g_orvEventLogModule.GetLockCount());
    g_orvEventLogModule.Term();
    // The module let go of its reference and of the lock count that the client
    // reference had raised: nothing is counted twice when the client lets go.
    EXPECT_EQ(1, CCountedFactory::live);
    EXPECT_EQ(0, g_orvEventLogModule.GetLockCount());
    OrvComPtr<IOrvBase> object;
    // The factory still works after Term: it holds its creator function itself, and the object it
    // makes takes a lock of its own, so the count goes from 0 to 1.
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvBase, object.put_void()));
    EXPECT_EQ(1, g_orvEventLogModule.GetLockCount());
    object.reset();
    factory.reset();
    EXPECT_EQ(0, CCountedFactory::live);
    // Releasing a factory that outlived Term must not lower the count again; a second decrement
    // would show here as -1.
    EXPECT_EQ(0, g_orvEventLogModule.GetLockCount());
}

TEST_F(ProbeModule, AClassThatCannotBeAggregatedRefusesAnOuterObject) {
    OrvComPtr<IClassFactory> factory = FactoryOf(kSolo);
    CountingOuter outer;
    // A pointer that is not null going in, so that the null found afterwards proves the failing
    // call cleared it.
    void* out = Sentinel();
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IUnknown, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, CSoloProbe::live);
    // The refused call must leave no reference behind on the outer object.
    EXPECT_EQ(1, outer.refs);

    OrvComPtr<IOrvBase> plain;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOrvBase, plain.put_void()));
    EXPECT_EQ(1, CSoloProbe::live);
}

TEST_F(ProbeModule, AnAggregateDestroysItsContainedObjectAtZero) {
    OrvComPtr<IClassFactory> factory = FactoryOf(kStarting);
    CountingOuter outer;
    // COM lets an outer object ask only for IUnknown at creation. What comes back is the inner
    // object's own unknown, which controls its lifetime, and the outer keeps it in inner.
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown,
                                            reinterpret_cast<void**>(&outer.inner)));
    EXPECT_EQ(1, CStartingProbe::live);
    // One lock for the factory the client holds and one for the aggregated object. Releasing the
    // inner object takes the count back to 1.
    EXPECT_EQ(2, g_orvEventLogModule.GetLockCount());
    outer.inner->Release();
    // Clears the pointer at once, since the object behind it has just been destroyed and the outer
    // object lives on to the end of the test.
    outer.inner = nullptr;
    EXPECT_EQ(0, CStartingProbe::live);
    EXPECT_EQ(1, g_orvEventLogModule.GetLockCount());
}

TEST_F(ProbeModule, FindsEveryClassOfTheMapAndNoOther) {
    EXPECT_TRUE(FactoryOf(kStarting));
    EXPECT_TRUE(FactoryOf(kSolo));
    EXPECT_TRUE(FactoryOf(kCounted));
    void* out = Sentinel();
    // This is the module's real class, but the probe map does not list it. The lookup has to go by
    // the map given to Init and by nothing else.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              g_orvEventLogModule.GetClassObject(CLSID_OrvEventLog, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
}

}  // namespace
