// Class registration and instance creation: the calls a Windows test makes
// to offer a class in-process, and the errors of the COM runtime.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "CountingFakes.h"
#include "OtherThread.h"
#include "platform/OrvPlatform.h"

namespace {

using orv::test::CountingFactory;
using orv::test::OnOtherThread;

// Each test uses its own class id so that no registration leaks between them.
CLSID TestClass(BYTE n) {
  // Only the last byte varies, so the number passed in must differ between tests. The tests with a
  // fixed number use 1 to 14; the context table counts up from 0x40.
  return CLSID{0x6f727600, 0x1234, 0x4321, {0x9a, 0x8b, 0x7c, 0x6d, 0x5e, 0x4f, 0x30, n}};
}
// Neither the factory nor its product answers to this id, so a query for it ends in E_NOINTERFACE
// from the fakes themselves.
const IID IID_Unsupported = {0x6f727601, 0x1234, 0x4321, {0x9a, 0x8b, 0x7c, 0x6d, 0x5e, 0x4f, 0x30, 0x21}};

// Preloaded into out pointers, so that a call which stores null on failure can be told from one
// that leaves the pointer alone. It must never be dereferenced or released.
void* const kSentinel = reinterpret_cast<void*>(static_cast<uintptr_t>(0xdeadbeef));

// Gives each test an apartment on the test thread and a fresh factory, then checks that no
// reference outlives that apartment.
class ClassTable : public testing::Test {
 protected:
  // The test thread is single-threaded, so no multithreaded apartment exists
  // unless a test makes one (which would put COM-less threads into it).
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override {
    // Uninitialising comes first because it drops the registrations the apartment still holds.
    // Both fakes start with one reference of their own, so any count other than 1 afterwards is an
    // unbalanced AddRef or Release.
    CoUninitialize();
    EXPECT_EQ(factory_.refs(), 1) << "a registration was not released";
    EXPECT_EQ(factory_.product().refs(), 1) << "a created object was not released";
  }
  // Registers the shared factory in the calling thread's apartment. The cookie must be non-zero,
  // so a class id that is already registered there fails here, since a reused registration gives
  // cookie 0. The caller revokes the cookie on the same thread.
  DWORD Register(REFCLSID clsid, DWORD context = CLSCTX_INPROC_SERVER) {
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(clsid, &factory_, context, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    return cookie;
  }
  // Its Release never deletes, so it can be a plain member; it has to outlive every registration
  // that points to it.
  CountingFactory factory_;
};

TEST_F(ClassTable, RegisteredClassIsCreatedThroughItsFactory) {
  const CLSID clsid = TestClass(1);
  const DWORD cookie = Register(clsid);
  EXPECT_GT(factory_.refs(), 1);  // the table holds the factory

  void* object = kSentinel;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  // The factory has a single product, so the created object must be exactly that one, seen as
  // IUnknown.
  EXPECT_EQ(object, static_cast<void*>(static_cast<IUnknown*>(&factory_.product())));
  EXPECT_EQ(factory_.created(), 1);
  // One reference is the product's own and one belongs to the caller; a third would mean the
  // runtime kept one.
  EXPECT_EQ(factory_.product().refs(), 2);
  static_cast<IUnknown*>(object)->Release();

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory_.refs(), 1);
}

TEST_F(ClassTable, AllContextsFindAnInprocRegistration) {
  const CLSID clsid = TestClass(2);
  const DWORD cookie = Register(clsid);
  void* object = kSentinel;
  // CLSCTX_ALL combines several contexts, and one of them matching the registration is enough.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassTable, UnknownClassIsNotRegistered) {
  void* object = kSentinel;
  EXPECT_EQ(CoCreateInstance(TestClass(3), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassTable, NullOutPointerIsRefused) {
  const CLSID clsid = TestClass(4);
  const DWORD cookie = Register(clsid);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  // The null pointer is refused before the factory is asked, because the fake would otherwise have
  // been called and might have counted a creation.
  EXPECT_EQ(factory_.created(), 0);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassTable, RevokedClassIsGoneAndItsCookieWithIt) {
  const CLSID clsid = TestClass(5);
  const DWORD cookie = Register(clsid);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  void* object = kSentinel;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // The first revoke used the cookie up, so a second one gets the same answer as for a cookie that
  // was never handed out.
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
}

// The runtime answers E_INVALIDARG, not CO_E_OBJNOTREG, for a cookie it
// never handed out.
TEST_F(ClassTable, UnknownCookieIsAnInvalidArgument) {
  EXPECT_EQ(CoRevokeClassObject(0xdeadbeef), E_INVALIDARG);
  EXPECT_EQ(CoRevokeClassObject(0), E_INVALIDARG);
}

TEST_F(ClassTable, FactoryResultIsPassedThrough) {
  const CLSID clsid = TestClass(6);
  const DWORD cookie = Register(clsid);
  // Serves only as a non-null outer object, to make the factory refuse aggregation; its count must
  // be back at 1 at the end.
  CountingFactory outer;
  void* object = kSentinel;
  EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  object = kSentinel;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_Unsupported, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The fake counts an attempt before it looks at the outer object or the interface id, so both
  // failed calls show up: 1 for the aggregation, 1 for the unsupported interface.
  EXPECT_EQ(factory_.created(), 2);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(outer.refs(), 1);
}

TEST_F(ClassTable, GetClassObjectGivesTheRegisteredFactory) {
  const CLSID clsid = TestClass(7);
  const DWORD cookie = Register(clsid);
  void* object = kSentinel;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(static_cast<IClassFactory*>(&factory_)));
  static_cast<IUnknown*>(object)->Release();
  object = kSentinel;
  EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_Unsupported, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // A null out pointer gives E_INVALIDARG here, whereas CoCreateInstance answers E_POINTER.
  EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ClassTable, RegistrationNeedsAnObjectAndACookie) {
  DWORD cookie = 0xdeadbeef;
  EXPECT_EQ(CoRegisterClassObject(TestClass(8), nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(TestClass(8), &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, nullptr),
            E_INVALIDARG);
}

TEST_F(ClassTable, ThreadWithoutComIsNotInitialised) {
  const CLSID clsid = TestClass(9);
  const DWORD cookie = Register(clsid);
  void* object = kSentinel;
  // The other thread never initialises COM, and the fixture's apartment is single-threaded, so
  // there is no multithreaded apartment for it to fall into.
  const HRESULT hr = OnOtherThread(
      [&] { return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object); });
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(OnOtherThread([&] {
              DWORD otherCookie = 0;
              return CoRegisterClassObject(TestClass(10), &factory_, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &otherCookie);
            }),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(factory_.created(), 0);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

// While some thread holds the multithreaded apartment, a thread that never
// initialised COM is implicitly in it.
TEST_F(ClassTable, ThreadWithoutComUsesAnExistingMultithreadedApartment) {
  const CLSID clsid = TestClass(11);
  // Starts as a failure, so that an assertion which ends the worker's lambda early cannot leave a
  // result that looks like success.
  HRESULT created = E_UNEXPECTED;
  std::thread mtaThread([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // This thread makes no COM initialisation of its own. It finds the class because the
    // registration was made in the multithreaded apartment that the enclosing thread keeps alive.
    std::thread comless([&] {
      void* object = kSentinel;
      created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
      if (SUCCEEDED(created)) static_cast<IUnknown*>(object)->Release();
    });
    // The join must come before the revoke and CoUninitialize below; otherwise the apartment could
    // vanish while the inner thread is still creating its object.
    comless.join();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    CoUninitialize();
  });
  mtaThread.join();
  EXPECT_EQ(created, S_OK);
}

TEST_F(ClassTable, UninitialiseRevokesTheApartmentsRegistrations) {
  const CLSID clsid = TestClass(12);
  std::thread worker([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_GT(factory_.refs(), 1);
    CoUninitialize();  // without revoking
  });
  worker.join();
  // Read only after the join, when the worker's CoUninitialize has finished. The count is back at
  // 1 although nobody used the cookie.
  EXPECT_EQ(factory_.refs(), 1);
}

// One row of the lookup table: the context a class is registered with, the context asked for, and
// the expected answer.
struct ContextCase {
  DWORD registered;
  DWORD requested;
  HRESULT expected;
};

// Asking for an in-process server finds a registration of any context; other
// requests need a context in common with the registration.
TEST_F(ClassTable, LookupMatchesContexts) {
  // The rule is not symmetric: a handler registration is found by a request for a server, though
  // they share no context, while a server registration is not found by a request for a handler.
  static const ContextCase kCases[] = {
      {CLSCTX_INPROC_SERVER, CLSCTX_INPROC_SERVER, S_OK},
      {CLSCTX_INPROC_SERVER, CLSCTX_INPROC_HANDLER, REGDB_E_CLASSNOTREG},
      {CLSCTX_INPROC_SERVER, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {CLSCTX_INPROC_SERVER, CLSCTX_ALL, S_OK},
      {CLSCTX_INPROC_HANDLER, CLSCTX_INPROC_SERVER, S_OK},
      {CLSCTX_INPROC_HANDLER, CLSCTX_INPROC_HANDLER, S_OK},
      {CLSCTX_INPROC_HANDLER, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {CLSCTX_INPROC_HANDLER, CLSCTX_INPROC, S_OK},
  };
  // Each row takes the next id, so the eight rows use 0x40 to 0x47 and no row can find the
  // registration of another.
  BYTE n = 0x40;
  for (const ContextCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "registered " << c.registered << ", requested " << c.requested);
    const CLSID clsid = TestClass(n++);
    const DWORD cookie = Register(clsid, c.registered);
    void* object = kSentinel;
    EXPECT_EQ(CoGetClassObject(clsid, c.requested, nullptr, IID_IClassFactory, &object), c.expected);
    // Only a pointer the call really stored may be released; after a failed lookup it can be null,
    // and the sentinel points to no object.
    if (object != nullptr && object != kSentinel) static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  }
}

// A class object belongs to its apartment: other apartments neither see it
// nor may revoke it.
TEST_F(ClassTable, RegistrationBelongsToItsApartment) {
  const CLSID clsid = TestClass(13);
  const DWORD cookie = Register(clsid);
  // Carries both results back to the test thread, where they are checked.
  struct Seen {
    HRESULT create, revoke;
  };
  for (DWORD model : {DWORD(COINIT_APARTMENTTHREADED), DWORD(COINIT_MULTITHREADED)}) {
    SCOPED_TRACE(model);
    const Seen seen = OnOtherThread([&] {
      Seen out{};
      CoInitializeEx(nullptr, model);
      void* object = kSentinel;
      out.create = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
      if (SUCCEEDED(out.create)) static_cast<IUnknown*>(object)->Release();
      // The cookie is valid but belongs to the test thread's apartment, hence RPC_E_WRONG_THREAD
      // and not the E_INVALIDARG of an unknown cookie.
      out.revoke = CoRevokeClassObject(cookie);
      CoUninitialize();
      return out;
    });
    EXPECT_EQ(seen.create, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(seen.revoke, RPC_E_WRONG_THREAD);
  }
  EXPECT_EQ(factory_.created(), 0);
  // The refused revokes must have left the registration in place, so its own thread can still
  // revoke it.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

// Registering a class again where it is already found reuses the first
// registration: S_OK, no cookie, no reference.
TEST_F(ClassTable, SecondMultipleUseRegistrationReusesTheFirst) {
  const CLSID clsid = TestClass(14);
  const DWORD first = Register(clsid);
  // Taken after the first registration, so the later comparison does not depend on how many
  // references the table holds.
  const LONG refs = factory_.refs();
  CountingFactory second;
  DWORD cookie = 0xdeadbeef;
  EXPECT_EQ(CoRegisterClassObject(clsid, &second, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(second.refs(), 1);
  EXPECT_EQ(factory_.refs(), refs);
  EXPECT_EQ(CoRevokeClassObject(first), S_OK);
}

// Runs on a thread of its own, so the count starts at zero and the test thread's apartment is
// untouched.
TEST(ComInitialisation, CountsPerThreadAndKeepsTheModel) {
  struct Results {
    HRESULT first, again, otherModel, afterBalance;
  };
  const Results r = OnOtherThread([] {
    Results out{};
    out.first = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // CoInitialize asks for the apartment-threaded model, the same as before, so it succeeds with
    // S_FALSE and still has to be balanced.
    out.again = CoInitialize(nullptr);
    // A refused change of model adds nothing to the count. Three calls were made but only two
    // succeeded, so the two CoUninitialize calls below bring the count to zero.
    out.otherModel = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    CoUninitialize();
    out.afterBalance = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    return out;
  });
  EXPECT_EQ(r.first, S_OK);
  EXPECT_EQ(r.again, S_FALSE);
  EXPECT_EQ(r.otherModel, RPC_E_CHANGED_MODE);
  EXPECT_EQ(r.afterBalance, S_OK);  // fully uninitialised: a new model is fine
}

}  // namespace
