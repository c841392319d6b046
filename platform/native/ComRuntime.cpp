// COM apartments (as far as this process needs them) and the class table.
#include <mutex>
#include <vector>

#include "platform/native/OrvComRuntime.h"
#include "platform/native/OrvThreading.h"

namespace {

// An apartment is named by the thread id of its single thread, or by
// kMultithreaded for the one multithreaded apartment of the process.
typedef DWORD ApartmentId;
constexpr ApartmentId kMultithreaded = 0;  // no thread has id 0
constexpr ApartmentId kNoApartment = 0xFFFFFFFFu;

struct ThreadCom {
  unsigned initCount = 0;
  bool multithreaded = false;
};
thread_local ThreadCom t_com;

struct Registration {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // holds a reference
  DWORD context;
  ApartmentId apartment;
};

// One lock for the table and the count of threads in the multithreaded
// apartment. While it is held a registered object is only AddRef'd (which
// keeps it alive past a concurrent revoke); QueryInterface, Release and
// CreateInstance run outside it, since a factory may itself register, revoke
// or create.
std::mutex g_lock;
std::vector<Registration> g_table;
DWORD g_nextCookie = 1;
unsigned g_multithreadedThreads = 0;

// The calling thread's apartment. A thread that never initialised COM is
// implicitly in the multithreaded apartment while that exists.
ApartmentId CurrentApartment() {
  if (t_com.initCount != 0) return t_com.multithreaded ? kMultithreaded : GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(g_lock);
  return g_multithreadedThreads != 0 ? kMultithreaded : kNoApartment;
}

// Whether a lookup with `requested` context sees a registration made with
// `registered`: asking for an in-process server finds every registration.
bool ContextMatches(DWORD registered, DWORD requested) {
  return (requested & CLSCTX_INPROC_SERVER) != 0 || (registered & requested) != 0;
}

// The apartment's first registration of clsid visible to `context`, or null.
const Registration* Find(ApartmentId apartment, REFCLSID clsid, DWORD context) {
  for (const Registration& entry : g_table) {
    if (entry.apartment == apartment && ContextMatches(entry.context, context) &&
        IsEqualCLSID(entry.clsid, clsid)) {
      return &entry;
    }
  }
  return nullptr;
}

// Takes the apartment's registrations out of the table; the caller releases
// them outside the lock.
std::vector<IUnknown*> TakeRegistrationsOf(ApartmentId apartment) {
  std::vector<IUnknown*> taken;
  for (auto it = g_table.begin(); it != g_table.end();) {
    if (it->apartment == apartment) {
      taken.push_back(it->object);
      it = g_table.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
  const bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
  if (t_com.initCount != 0) {
    if (t_com.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
    ++t_com.initCount;
    return S_FALSE;
  }
  t_com.initCount = 1;
  t_com.multithreaded = multithreaded;
  if (multithreaded) {
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_multithreadedThreads;
  }
  return S_OK;
}

void WINAPI CoUninitialize(void) {
  if (t_com.initCount == 0 || --t_com.initCount != 0) return;
  std::vector<IUnknown*> revoked;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!t_com.multithreaded) {
      revoked = TakeRegistrationsOf(GetCurrentThreadId());
    } else if (--g_multithreadedThreads == 0) {
      revoked = TakeRegistrationsOf(kMultithreaded);
    }
  }
  for (IUnknown* object : revoked) object->Release();
}

HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext,
                                     DWORD flags, LPDWORD lpdwRegister) {
  if (lpdwRegister == nullptr || pUnk == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  const ApartmentId apartment = CurrentApartment();
  if (apartment == kNoApartment) return CO_E_NOTINITIALIZED;
  std::lock_guard<std::mutex> hold(g_lock);
  if (Find(apartment, rclsid, dwClsContext) != nullptr)
    return (flags & REGCLS_MULTIPLEUSE) ? S_OK : CO_E_OBJISREG;
  pUnk->AddRef();
  const DWORD cookie = g_nextCookie++;
  g_table.push_back(Registration{cookie, rclsid, pUnk, dwClsContext, apartment});
  *lpdwRegister = cookie;
  return S_OK;
}

HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister) {
  const ApartmentId apartment = CurrentApartment();
  if (apartment == kNoApartment) return CO_E_NOTINITIALIZED;
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_table.begin();
    while (it != g_table.end() && it->cookie != dwRegister) ++it;
    if (it == g_table.end()) return E_INVALIDARG;
    // Only the apartment that registered a class object may revoke it.
    if (it->apartment != apartment) return RPC_E_WRONG_THREAD;
    object = it->object;
    g_table.erase(it);
  }
  object->Release();
  return S_OK;
}

HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO*, REFIID riid,
                                LPVOID* ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  const ApartmentId apartment = CurrentApartment();
  if (apartment == kNoApartment) return CO_E_NOTINITIALIZED;
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (const Registration* entry = Find(apartment, rclsid, dwClsContext)) {
      object = entry->object;
      object->AddRef();  // keeps it alive if it is revoked while we use it
    }
  }
  if (object == nullptr) return REGDB_E_CLASSNOTREG;
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  return hr;
}
