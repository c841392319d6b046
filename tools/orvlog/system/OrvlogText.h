// Conversions between the component's wide strings and orvlog's UTF-8
// output and command line.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvlog {

// UTF-16 text (one code unit per wchar_t on every build) as UTF-8; an
// unpaired surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& text);
std::string Utf8(const wchar_t* text, std::size_t length);
// The same, appended to out.
void AppendUtf8(std::string* out, const wchar_t* text, std::size_t length);
// UTF-8 as UTF-16; invalid bytes become U+FFFD.
std::wstring Wide(const std::string& text);
// The length of data without a character cut short at its end: what can be
// converted now, the rest waiting for the bytes that complete it.
std::size_t CompleteUtf8Length(const char* data, std::size_t size);

// "0x80070057": the form in which users look an HRESULT up.
std::string HexResult(HRESULT hr);

}  // namespace orvlog
