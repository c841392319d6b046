// COM initialisation and the class table for the native build.
//
// There is no registry natively: CoCreateInstance and CoGetClassObject find
// only class objects registered in this process with CoRegisterClassObject,
// which is how the simulator and the tests make their classes available on
// Windows too. A class that is not in the table is REGDB_E_CLASSNOTREG.
#pragma once

#include "platform/native/OrvGuid.h"

typedef enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

typedef enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_INPROC_SERVER16 = 0x8,
  CLSCTX_REMOTE_SERVER = 0x10
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagREGCLS {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
  REGCLS_SURROGATE = 8
} REGCLS;

struct _COSERVERINFO;
typedef _COSERVERINFO COSERVERINFO;

// Per thread, as on Windows: the first call of a thread gives S_OK, later
// calls with the same model S_FALSE (each must be balanced by
// CoUninitialize), a call with the other model RPC_E_CHANGED_MODE.
EXTERN_C HRESULT WINAPI CoInitialize(LPVOID pvReserved);
EXTERN_C HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// The last call of a thread leaves its apartment; class objects registered
// from that apartment are revoked (released) then, as Windows does.
EXTERN_C void WINAPI CoUninitialize(void);

// Class objects belong to the apartment that registered them: a lookup sees
// only the registrations of the caller's apartment (the thread itself for a
// single-threaded one, all multithreaded threads together otherwise), and
// only that apartment may revoke them (else RPC_E_WRONG_THREAD). A thread
// that has not initialised COM is implicitly in the multithreaded apartment
// while one exists; otherwise it gets CO_E_NOTINITIALIZED.
//
// A lookup that asks for CLSCTX_INPROC_SERVER finds a registration of any
// context; other lookups need a context in common with the registration.
// Registering a class again in the same apartment, where a lookup with the
// same context would already find it, gives S_OK and cookie 0 with
// REGCLS_MULTIPLEUSE (the existing registration serves) and
// CO_E_OBJISREG otherwise. An unknown cookie is E_INVALIDARG. This is the
// behaviour of the runtime our Windows tests run on.
EXTERN_C HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext,
                                              DWORD flags, LPDWORD lpdwRegister);
EXTERN_C HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister);
EXTERN_C HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext,
                                         COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv);
EXTERN_C HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                         REFIID riid, LPVOID* ppv);
