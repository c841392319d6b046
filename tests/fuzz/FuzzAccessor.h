// The accessor a fuzz target drives: a new object per input, so that no
// input sees the error text of another, in the multithreaded apartment that
// the target's process joins once.
#pragma once

#include "OrvHolders.h"
#include "tests/support/COrvEventLogProbe.h"

namespace orvfuzz {

// Joins the multithreaded apartment for the life of the process; called
// from LLVMFuzzerInitialize.
void JoinApartment();

struct FuzzAccessor {
    // The object itself, for the parser's operations that no interface has.
    COrvEventLogProbe* object = nullptr;
    // The one reference, which destroys the object with the holder.
    OrvComPtr<IOrvEventLog> eventLog;
};

// A new unbound accessor; aborts when it cannot be made.
FuzzAccessor NewAccessor();

}  // namespace orvfuzz
