// Basic Windows types, calling-convention macros and HRESULT values for the
// native (non-Windows) build. Everything here has the size and value it has on
// 32-bit Windows, because component code (and the records it exchanges) was
// written against those sizes: LONG/ULONG/DWORD are 32 bits, never the host's
// 64-bit `long`.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling conventions are meaningful only on i686 Windows; natively they are
// empty so the same declarations compile unchanged.
#define WINAPI
#define WINAPIV
#define CALLBACK
#define STDMETHODCALLTYPE
#define STDMETHODVCALLTYPE
#define STDAPICALLTYPE
#define STDAPIVCALLTYPE

#define EXTERN_C extern "C"
#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C type STDAPICALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
#define THIS_
#define THIS void
#define BEGIN_INTERFACE
#define END_INTERFACE
#define DECLSPEC_UUID(x)
#define DECLSPEC_NOVTABLE
#define DECLSPEC_SELECTANY __attribute__((weak))
#define MIDL_INTERFACE(x) struct
#ifndef interface
#define interface struct
#endif

typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG64;
typedef uint64_t ULONG64;
typedef uint64_t DWORDLONG;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
static_assert(sizeof(INT) == 4, "INT must be 32 bits, as on Windows");

// Pointer-sized integers follow the host pointer, as they do on Windows.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef ptrdiff_t SSIZE_T;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef WORD* LPWORD;
typedef INT* LPINT;
typedef UINT* LPUINT;

// WCHAR is the host wchar_t: 32 bits on Linux. Wide strings produced by this
// layer (MultiByteToWideChar, the BSTR functions) hold UTF-16 code units, one
// per wchar_t, so that lengths and offsets are those Windows would report.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef const WCHAR* LPCWCH;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef const CHAR* LPCCH;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

typedef LONG HRESULT;
typedef LONG SCODE;
typedef DWORD LCID;
typedef WORD LANGID;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
struct HINSTANCE__ { int unused; };
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))

// HRESULT layout: severity bit 31, facility bits 16..26, code bits 0..15.
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define FACILITY_WINDOWS 8

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define IS_ERROR(status) (((DWORD)(status)) >> 31 == SEVERITY_ERROR)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define SCODE_CODE(sc) ((sc) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1fff)
#define SCODE_FACILITY(sc) (((sc) >> 16) & 0x1fff)
#define HRESULT_SEVERITY(hr) ((((DWORD)(hr)) >> 31) & 0x1)
#define SCODE_SEVERITY(sc) ((((DWORD)(sc)) >> 31) & 0x1)
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((DWORD)(sev) << 31) | ((DWORD)(fac) << 16) | ((DWORD)(code))))
#define MAKE_SCODE(sev, fac, code) \
  ((SCODE)(((DWORD)(sev) << 31) | ((DWORD)(fac) << 16) | ((DWORD)(code))))
// A macro rather than a function so that it stays a constant expression (it
// is one in the SDK as well) and can be used in case labels.
#define HRESULT_FROM_WIN32(x)                                               \
  ((HRESULT)(DWORD)(x) <= 0 ? ((HRESULT)(DWORD)(x))                         \
                            : ((HRESULT)((((DWORD)(x)) & 0x0000FFFF) |      \
                                         (FACILITY_WIN32 << 16) | 0x80000000u)))

// The values are Windows' own; a literal that does not fit a signed 32-bit
// value is wrapped the same way the SDK's cast wraps it.
#define ORV_HR(v) ((HRESULT)(DWORD)(v))
#define S_OK ORV_HR(0x00000000)
#define S_FALSE ORV_HR(0x00000001)
#define NOERROR S_OK
#define E_UNEXPECTED ORV_HR(0x8000FFFF)
#define E_NOTIMPL ORV_HR(0x80004001)
#define E_NOINTERFACE ORV_HR(0x80004002)
#define E_POINTER ORV_HR(0x80004003)
#define E_ABORT ORV_HR(0x80004004)
#define E_FAIL ORV_HR(0x80004005)
#define E_PENDING ORV_HR(0x8000000A)
#define E_BOUNDS ORV_HR(0x8000000B)
#define E_ACCESSDENIED ORV_HR(0x80070005)
#define E_HANDLE ORV_HR(0x80070006)
#define E_OUTOFMEMORY ORV_HR(0x8007000E)
#define E_INVALIDARG ORV_HR(0x80070057)
#define CLASS_E_NOAGGREGATION ORV_HR(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ORV_HR(0x80040111)
#define REGDB_E_CLASSNOTREG ORV_HR(0x80040154)
#define REGDB_E_IIDNOTREG ORV_HR(0x80040155)
#define CO_E_NOTINITIALIZED ORV_HR(0x800401F0)
#define CO_E_CLASSSTRING ORV_HR(0x800401F3)
#define CO_E_IIDSTRING ORV_HR(0x800401F4)
#define CO_E_OBJISREG ORV_HR(0x800401FC)
#define CO_E_OBJNOTREG ORV_HR(0x800401FB)
#define RPC_E_CHANGED_MODE ORV_HR(0x80010106)
#define RPC_E_WRONG_THREAD ORV_HR(0x8001010E)
#define SELFREG_E_FIRST MAKE_SCODE(SEVERITY_ERROR, FACILITY_ITF, 0x0200)
#define SELFREG_E_LAST MAKE_SCODE(SEVERITY_ERROR, FACILITY_ITF, 0x020F)
#define SELFREG_E_TYPELIB (SELFREG_E_FIRST + 0)
#define SELFREG_E_CLASS (SELFREG_E_FIRST + 1)
#define DISP_E_UNKNOWNINTERFACE ORV_HR(0x80020001)
#define DISP_E_MEMBERNOTFOUND ORV_HR(0x80020003)
#define DISP_E_PARAMNOTFOUND ORV_HR(0x80020004)
#define DISP_E_TYPEMISMATCH ORV_HR(0x80020005)
#define DISP_E_UNKNOWNNAME ORV_HR(0x80020006)
#define DISP_E_BADVARTYPE ORV_HR(0x80020008)
#define DISP_E_EXCEPTION ORV_HR(0x80020009)
#define DISP_E_OVERFLOW ORV_HR(0x8002000A)
#define DISP_E_BADINDEX ORV_HR(0x8002000B)
#define DISP_E_BADPARAMCOUNT ORV_HR(0x8002000E)

// Win32 error codes (GetLastError values; not HRESULTs: wrap them with
// HRESULT_FROM_WIN32).
#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_OUTOFMEMORY 14
#define ERROR_NOT_SUPPORTED 50
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_NOT_FOUND 1168
#define ERROR_CANCELLED 1223
#define ERROR_TIMEOUT 1460
