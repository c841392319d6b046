// The records crossing the module's interfaces have one layout on 32-bit
// Windows, which clients built from the type library rely on. The build of
// OrvEventLog.dll stops here if a declaration drifts from it. (The 64-bit
// layout is the one the win64 type library gives; the type library tests
// hold the declarations to the registered library there. The native build
// has no clients and is not held to either.)
#include <cstddef>

#include "connection/OrvConnection.h"
#include "OrvEventLog.h"

#if defined(_WIN32) && !defined(_WIN64)

#define ORV_LAYOUT(Record, size) static_assert(sizeof(Record) == (size), #Record " size")
#define ORV_FIELD(Record, field, offset) \
    static_assert(offsetof(Record, field) == (offset), #Record "::" #field " offset")

ORV_LAYOUT(OrvInParams, 28);
ORV_FIELD(OrvInParams, riid, 0);
ORV_FIELD(OrvInParams, pCallback, 4);
ORV_FIELD(OrvInParams, callType, 8);
ORV_FIELD(OrvInParams, timeOut, 12);
ORV_FIELD(OrvInParams, userDef, 16);
ORV_FIELD(OrvInParams, reserved, 20);
ORV_FIELD(OrvInParams, cid, 24);

ORV_LAYOUT(OrvRetrievalCursor, 16);
ORV_FIELD(OrvRetrievalCursor, cursor, 0);

ORV_LAYOUT(OrvRetrievalParams, 28);
ORV_FIELD(OrvRetrievalParams, mark, 0);
ORV_FIELD(OrvRetrievalParams, cursor, 4);
ORV_FIELD(OrvRetrievalParams, noOfElts, 20);
ORV_FIELD(OrvRetrievalParams, bLast, 24);

ORV_LAYOUT(FILETIME, 8);
ORV_FIELD(FILETIME, dwLowDateTime, 0);
ORV_FIELD(FILETIME, dwHighDateTime, 4);

ORV_LAYOUT(OrvElogArgumentUnion, 4);
ORV_FIELD(OrvElogArgumentUnion, argFloat, 0);
ORV_FIELD(OrvElogArgumentUnion, argLong, 0);
ORV_FIELD(OrvElogArgumentUnion, argStr, 0);

ORV_LAYOUT(OrvElogArgument, 8);
ORV_FIELD(OrvElogArgument, msgDef, 0);
ORV_FIELD(OrvElogArgument, theArg, 4);

ORV_LAYOUT(OrvElogMsg, 32);
ORV_FIELD(OrvElogMsg, type, 0);
ORV_FIELD(OrvElogMsg, id, 4);
ORV_FIELD(OrvElogMsg, number, 8);
ORV_FIELD(OrvElogMsg, noArgs, 12);
ORV_FIELD(OrvElogMsg, eventTime, 16);
ORV_FIELD(OrvElogMsg, sequenceNumber, 24);
ORV_FIELD(OrvElogMsg, arguments, 28);

ORV_LAYOUT(OrvEventParams, 24);
ORV_FIELD(OrvEventParams, riid, 0);
ORV_FIELD(OrvEventParams, pSink, 4);
ORV_FIELD(OrvEventParams, subscriptionType, 8);
ORV_FIELD(OrvEventParams, pollTime, 12);
ORV_FIELD(OrvEventParams, userDef, 16);
ORV_FIELD(OrvEventParams, containData, 20);

// The reply record shared with the connection component and the client's
// callback: the VARIANT is 16 bytes and 8-byte aligned.
ORV_LAYOUT(OrvOutParams, 32);
ORV_FIELD(OrvOutParams, hr, 0);
ORV_FIELD(OrvOutParams, data, 8);
ORV_FIELD(OrvOutParams, userDef, 24);
ORV_FIELD(OrvOutParams, reserved, 28);

#endif
