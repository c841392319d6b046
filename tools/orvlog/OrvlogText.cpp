/*
 * Converts between the UTF-8 of the tool's own text and the wide strings of Windows calls, and
 * prints result codes. Both conversions call the system twice, first for the size and then for the
 * text, and return an empty string on failure.
 */
#include "tools/orvlog/OrvlogText.h"

#include <climits>
#include <cstdio>

namespace orvlog {

std::string Utf8(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    // At most three UTF-8 bytes come from one UTF-16 unit, so the size still fits an int; longer
    // text is cut.
    if (length > static_cast<std::size_t>(INT_MAX / 3)) length = INT_MAX / 3;
    const int count = static_cast<int>(length);
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, count, &out[0], needed, nullptr, nullptr);
    return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int count = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), count, &out[0], needed);
    return out;
}

std::string HexResult(HRESULT hr) {
    char text[16];
    // Going through ULONG avoids sign extension where long has 64 bits: E_FAIL prints as
    // 0x80004005.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return text;
}

}  // namespace orvlog
