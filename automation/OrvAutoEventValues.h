// An event record's fields as automation values: the time as DATE and as
// ISO 8601 text, the type's word, and each argument as a VARIANT.
#pragma once

#include "OrvEventLog.h"
#include "platform/OrvPlatform.h"

#include <string>

// The moment as an automation DATE (days since 1899-12-30), UTC.
DATE OrvAutoDateOf(const FILETIME& time);

// "2026-12-25T19:29:53Z"; a part of a second follows as a decimal fraction
// without trailing zeros ("...:53.25Z"), as orvlog writes times.
std::wstring OrvAutoIsoTimeOf(const FILETIME& time);

// orvlog's words for the types: "state", "warning", "error", "none".
const wchar_t* OrvAutoTypeNameOf(OrvElogType type);

// A float argument as VT_R8, a long one as VT_I4, a string as VT_BSTR, a
// typeless one as VT_EMPTY. A float becomes the double of its shortest
// decimal text, so 0.1f reads as 0.1 and not as 0.100000001490116. *value
// must be empty; E_OUTOFMEMORY leaves it so.
HRESULT OrvAutoArgumentValue(const OrvElogArgument& argument, VARIANT* value);
