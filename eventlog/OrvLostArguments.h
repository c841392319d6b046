// How a parsed record says that memory ran out while it was filled. The
// parser reports no failure of its own, so the record carries the loss
// where the reply unpacking can see it and refuse the whole reply:
//
// - a string argument whose BSTR could not be made is a null string with
//   the kind ElogStr; the parser never makes such a string otherwise (an
//   empty value is a BSTR of length zero);
// - a record whose argument array could not be had keeps the number of
//   arguments its kinds named, with no array behind it. A record that named
//   no kinds loses nothing when its zero-length array cannot be had.
//
// Such a record never leaves the component: its destruction and the
// enumerator's copy both read a record without an array as one without
// arguments.
#pragma once

#include "enum/OrvElogArgumentKind.h"
#include "OrvEventLog.h"

inline void OrvMarkArgumentsLost(OrvElogMsg* record, ULONG named) {
    record->noArgs = named;
    record->arguments = nullptr;
}

inline bool OrvRecordLostArguments(const OrvElogMsg& record) {
    if (record.noArgs == 0) return false;
    if (!record.arguments) return true;
    for (ULONG i = 0; i < record.noArgs; ++i) {
        const OrvElogArgument& argument = record.arguments[i];
        if (OrvArgumentKind(argument) == ElogStr && !argument.theArg.argStr) return true;
    }
    return false;
}
