// Small pieces for building the simulator's reply and error texts. The texts
// are assembled by concatenation rather than by a printf-style formatter,
// so that no build's idea of "%s" against "%ls" can change a byte of them.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>
#include <string_view>

namespace orvsim {

std::wstring Decimal(ULONG value);
std::wstring SignedDecimal(LONG value);
// The shortest decimal text that reads back as exactly value when converted
// to a 32-bit float; value must be finite.
std::wstring FloatText(float value);
// text in quotation marks for an error message, cut after maxChars
// characters (marked by "...") and with control characters shown as '?', so
// that a hostile request cannot blow up or garble the error text.
std::wstring Quoted(std::wstring_view text, std::size_t maxChars = 64);
// A BSTR's characters, its length included (embedded NULs stay); a null BSTR
// is the empty text, as the platform's rules have it.
std::wstring_view ViewOf(BSTR text);
// Decimal digits only, at most max; false for anything else (a sign, a
// blank, an empty text).
bool ReadUnsigned(std::wstring_view text, ULONGLONG max, ULONGLONG* value);

}  // namespace orvsim
