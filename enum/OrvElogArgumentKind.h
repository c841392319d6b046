// The kind of an event argument as the 32-bit value that crossed the
// interface. A record may carry a kind outside OrvElogParamType; loading such
// a value through the enumeration type is undefined behaviour, so the kind is
// read and written as its bits.
#pragma once

#include "OrvEventLog.h"

#include <cstring>

static_assert(sizeof(OrvElogParamType) == sizeof(LONG), "msgDef is a 32-bit value");

inline LONG OrvArgumentKind(const OrvElogArgument& argument) {
    LONG kind;
    std::memcpy(&kind, &argument.msgDef, sizeof kind);
    return kind;
}

inline void OrvSetArgumentKind(OrvElogArgument& argument, LONG kind) {
    std::memcpy(&argument.msgDef, &kind, sizeof kind);
}
