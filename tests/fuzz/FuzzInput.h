// Turning a fuzzer's bytes into the wide texts the component reads.
//
// The bytes are read as UTF-8, so that the seed corpora are plain text files
// that a person can read and edit; any byte that does not start a valid
// sequence stands for the character of the same value. Characters beyond
// U+FFFF become surrogate pairs, as in a Windows BSTR, so that a text holds
// the same code units on both builds.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvfuzz {

std::wstring WideFromBytes(const std::uint8_t* data, std::size_t size);

// text cut at each separator into at most maxFields fields; the last field
// keeps the rest, separators included.
std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator,
                                      std::size_t maxFields);

// text up to, not including, its first NUL: what a reader of a
// null-terminated string sees of a BSTR.
std::wstring UpToNul(const std::wstring& text);

// A BSTR holding text with every character, embedded NULs included.
BSTR AllocBstr(const std::wstring& text);

}  // namespace orvfuzz
