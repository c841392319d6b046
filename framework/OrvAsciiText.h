// Case-blind comparison of ASCII letters, the only letters that registry key
// names, script keywords and install command lines of ours are made of. Any
// other character compares as it is, whatever the locale.
#pragma once

#include <string_view>

namespace orv {

constexpr wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

constexpr bool EqualsAsciiNoCase(std::wstring_view text, std::wstring_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(word[i])) return false;
    }
    return true;
}

}  // namespace orv
