// The event enumerator: the one instantiation of OrvEnum, and its creation
// for the reply unpacking.
#pragma once

#include "enum/OrvElogMsgCopy.h"
#include "enum/OrvElogRecords.h"
#include "enum/OrvEnum.h"
#include "enum/OrvEnumPolicies.h"

using OrvEventEnum = OrvEnum<IEnumEvents, &IID_IEnumEvents, OrvElogMsg, _OrvCopyOrvElogMsg,
                             _OrvCmp<OrvElogMsg>, _OrvFilter<OrvElogMsg>, CComMultiThreadModel>;

// A new event enumerator with a reference count of 0 and no records; E_POINTER
// for a null pp, E_OUTOFMEMORY when the object cannot be allocated, or the
// error of its lock. The caller calls Init (mode 2 to hand over an array from
// OrvAllocateRecords, which the enumerator then owns; mode 3 to copy), then
// QueryInterface for IEnumEvents, which takes the first reference. A caller
// that cannot go on deletes the object itself.
HRESULT OrvCreateEventEnum(CComObject<OrvEventEnum>** pp);
