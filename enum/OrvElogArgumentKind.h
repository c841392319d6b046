// The kind of an event argument as the 32-bit value that crossed the
// interface. A record may carry a kind outside OrvElogParamType; since the
// enumeration has a fixed 32-bit underlying type, every such value is a valid
// one, and reading it as a LONG keeps the named kinds and the unknown ones in
// one type.
#pragma once

#include "OrvEventLog.h"

static_assert(sizeof(OrvElogParamType) == sizeof(LONG), "msgDef is a 32-bit value");

inline LONG OrvArgumentKind(const OrvElogArgument& argument) {
    return static_cast<LONG>(argument.msgDef);
}

inline void OrvSetArgumentKind(OrvElogArgument& argument, LONG kind) {
    argument.msgDef = static_cast<OrvElogParamType>(kind);
}
