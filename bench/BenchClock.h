// The performance counter as the Wine benchmarks time their rounds with it.
#pragma once

#include "platform/OrvPlatform.h"

namespace orvbench {

LARGE_INTEGER Now();
// The seconds from one reading of Now to a later one.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to);

}  // namespace orvbench
