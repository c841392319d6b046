// Wide-string helpers and code-page conversion for the native build.
#pragma once

#include <cstdarg>

#include "platform/native/OrvTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Windows' calling conventions: a count of -1 means "up to and including the
// terminator"; an output size of 0 asks for the size needed; a too small
// buffer gives 0 with ERROR_INSUFFICIENT_BUFFER. Failures set GetLastError.
//
// CP_UTF8 is real UTF-8 to UTF-16 (one UTF-16 code unit per wchar_t, so the
// counts are those of Windows); invalid input becomes U+FFFD unless
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS asks for
// ERROR_NO_UNICODE_TRANSLATION.
// CP_ACP (and CP_OEMCP, CP_THREAD_ACP) is Latin-1 natively: each byte is
// widened to the code point of the same value, and on the way back a
// character above 0xFF becomes the default character ('?' unless given).
// Windows would use the system code page (1252 on most Western systems), so
// only ASCII round-trips identically on both builds.
EXTERN_C int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                                        int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
EXTERN_C int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                                        int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                        LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);

// NULL counts as the empty string.
EXTERN_C int WINAPI lstrlenW(LPCWSTR lpString);
// Copies at most iMaxLength - 1 characters and always terminates (unless
// iMaxLength is 0, when nothing is written).
EXTERN_C LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);

// The user32 formatter, not the C library's: the buffer is taken to hold
// 1024 characters, longer output is cut to 1023 plus the terminator.
// Conversions: c C d i u x X s S p and %%; flags '-', '#', '0' (in that
// order); a width; a precision (minimum digits for numbers, maximum
// characters for strings); sizes h, l, w, I64 and I (pointer-sized).
// %s/%ls/%ws take a wide string, %hs/%S a narrow one, %c a wide character,
// %hc/%C a narrow one; a NULL string prints "(null)". 'l' is 32 bits, as on
// Windows: pass 64-bit values with I64. Returns the characters written
// without the terminator.
EXTERN_C int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
EXTERN_C int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
