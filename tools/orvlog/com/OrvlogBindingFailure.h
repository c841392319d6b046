// What orvlog tells its user when the component cannot be created, asked
// for its interfaces, or find the controller connection component: what is
// missing, and apart from it how to mend that, so that a notice that
// another way worked can name the cause without the advice.
#pragma once

#include "tools/orvlog/commands/OrvlogFailure.h"

namespace orvlog {

// hr from CoCreateInstance or QueryInterface; outOfProcess: in the system's
// DLL surrogate, where the 32-bit registration and the proxies count.
Failure CreationFailure(const char* operation, HRESULT hr, bool outOfProcess);
// Init found no connection component registered.
Failure ConnectionNotRegistered(bool outOfProcess);

}  // namespace orvlog
