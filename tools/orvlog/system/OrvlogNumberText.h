// Numbers appended to an output buffer as decimal text, without a
// temporary string per value: the formats write every field this way.
#pragma once

#include <string>

namespace orvlog {

void AppendUnsigned(std::string* out, unsigned long long value);
// The same written at to, which has room for kMostDigits; returns the end.
constexpr std::size_t kMostDigits = 20;  // 18446744073709551615
char* WriteUnsigned(char* to, unsigned long long value);
void AppendSigned(std::string* out, long long value);
// value right-aligned in a field of at least width characters.
void AppendUnsignedRight(std::string* out, unsigned long long value, std::size_t width);
// value with exactly digits digits, leading zeros included.
void AppendZeroPadded(std::string* out, unsigned long long value, unsigned digits);
// The shortest decimal text that reads back as the same 32-bit float
// ("2.5", "0.1", "1e-05"); "inf", "-inf" or "nan" for the values without
// a decimal form.
void AppendFloat(std::string* out, float value);

}  // namespace orvlog
