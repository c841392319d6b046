// A fuzz target's own checks: a violated one prints what was expected, with
// the input's text, and aborts, which libFuzzer reports as a crash and keeps
// the input of.
#pragma once

#include <string>

namespace orvfuzz {

[[noreturn]] void CheckFailed(const char* file, int line, const char* condition,
                              const std::wstring& detail);

}  // namespace orvfuzz

#define ORV_FUZZ_CHECK(condition, detail)                                          \
    do {                                                                           \
        if (!(condition)) orvfuzz::CheckFailed(__FILE__, __LINE__, #condition, detail); \
    } while (0)
