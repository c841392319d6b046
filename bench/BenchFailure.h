// How a benchmark says that a step failed: one line on the standard output,
// where the run scripts show it beside the figures, and a non-zero exit.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstdio>

namespace orvbench {

// "<program>: <what> failed: 0x<hr>"; the exit status of such a run, 1.
inline int Fail(const char* program, const char* what, HRESULT hr) {
    // Through ULONG: natively unsigned long is wider than an HRESULT, and a
    // negative code would print sign-extended.
    std::printf("%s: %s failed: 0x%08lX\n", program, what,
                static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return 1;
}

}  // namespace orvbench
