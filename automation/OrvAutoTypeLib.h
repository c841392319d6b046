// The type library that this module carries as TYPELIB 1: every object's
// IDispatch is served from its type information, so that the dual
// interfaces answer late-bound callers exactly as the library describes.
#pragma once

#include "platform/OrvPlatform.h"

// The type information of iid (an interface or the reader's class), from
// the module's own library, loaded on first use and kept until
// OrvAutoReleaseTypeLib. Needs no registration.
HRESULT OrvAutoTypeInfo(REFGUID iid, ITypeInfo** info);

// The DISPID of member name of interface iid, or DISPID_UNKNOWN.
DISPID OrvAutoMemberId(REFGUID iid, const wchar_t* name);

// Lets the library go; the next OrvAutoTypeInfo loads it again. Called when
// no object of the module is left.
void OrvAutoReleaseTypeLib();
