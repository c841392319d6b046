/*
 * Reports a failed check on stderr, its detail made printable, then aborts.
 */
#include "tests/fuzz/FuzzCheck.h"

#include "tests/reliability/RecordChecks.h"

#include <cstdio>
#include <cstdlib>

namespace orvfuzz {

void CheckFailed(const char* file, int line, const char* condition, const std::wstring& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, condition,
                 orvcheck::Printable(detail, 2000).c_str());
    // abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace orvfuzz
