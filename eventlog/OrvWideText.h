// Character rules of the reply texts, the same on every build.
#pragma once

#include "platform/OrvPlatform.h"

namespace orv {

// White space as the platform's wide character classification has it (the
// C library's iswspace on 32-bit Windows); the scanning of reply texts
// depends on it.
bool IsWideSpace(OLECHAR c);

inline bool IsDecimalDigit(OLECHAR c) { return c >= L'0' && c <= L'9'; }

// Matches literal at p as a scanf-style format matches its plain characters:
// each character exactly, a blank against any run of white space (none
// included). Returns the position after the match, or null.
const OLECHAR* MatchFormatLiteral(const OLECHAR* p, const OLECHAR* literal);
// Reads one "%ld" / "%lu" field at p (white space skipped first), with the
// rules below. Returns the position after the digits, or null when
// no number is there; *value is written only on success.
const OLECHAR* ScanLongField(const OLECHAR* p, LONG* value);
const OLECHAR* ScanUnsignedLongField(const OLECHAR* p, ULONG* value);

// Reads text as the wide scanf-style format "<key> %ld" reads it: the key
// matched literally from the first character, then any run of white space
// (none included), then an optionally signed decimal number. A number that
// does not fit 32 bits keeps its value modulo 2^32, as the platform's 32-bit
// C runtime stores it. Returns false, leaving *value alone, unless the number
// was converted.
bool ScanKeyedLong(const OLECHAR* text, const OLECHAR* key, LONG* value);
// The same for "<key> %lu": a minus sign negates modulo 2^32.
bool ScanKeyedUnsignedLong(const OLECHAR* text, const OLECHAR* key, ULONG* value);

}  // namespace orv
