// The COM task allocator for the native build. It sits on malloc but keeps
// its own header and its own live-block count, so memory that crosses an
// interface can be told apart from memory owned by new/malloc: freeing one
// with the other's function is caught (by the header check here, or by the
// sanitizers, since a task-memory pointer is not the start of a malloc block).
#pragma once

#include "platform/native/OrvTypes.h"

// A zero-byte request still returns a unique block, as on Windows.
EXTERN_C LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
// NULL pv allocates; cb 0 frees pv and returns NULL; on failure pv is left
// valid and NULL is returned.
EXTERN_C LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
EXTERN_C void WINAPI CoTaskMemFree(LPVOID pv);
