#include "simulator/OrvSimText.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace orvsim {

std::wstring Decimal(ULONG value) { return std::to_wstring(static_cast<unsigned long>(value)); }

std::wstring SignedDecimal(LONG value) { return std::to_wstring(static_cast<long>(value)); }

std::wstring FloatText(float value) {
    // Nine significant digits always read back as the same float; fewer
    // usually do and read better ("2.5" rather than "2.50000000"). Of the
    // texts that read back exactly, the shortest wins ("-200" over
    // "-2e+02"). The texts are those of printf's "%.*g"; the conversions
    // both ways take no lock, where the C runtime's take one per call.
    char best[32];
    std::size_t bestLength = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        char buffer[32];
        const std::to_chars_result text = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        if (text.ec != std::errc()) continue;
        float back = 0;
        const std::from_chars_result read = std::from_chars(buffer, text.ptr, back);
        if (read.ec != std::errc() || read.ptr != text.ptr || back != value) continue;
        const auto length = static_cast<std::size_t>(text.ptr - buffer);
        if (bestLength == 0 || length < bestLength) {
            std::memcpy(best, buffer, length);
            bestLength = length;
        }
    }
    return std::wstring(best, best + bestLength);
}

std::wstring Quoted(std::wstring_view text, std::size_t maxChars) {
    std::wstring out = L"\"";
    const std::size_t shown = text.size() < maxChars ? text.size() : maxChars;
    for (std::size_t i = 0; i < shown; ++i) {
        const wchar_t c = text[i];
        out += (c < 0x20 || c == 0x7F) ? L'?' : c;
    }
    if (shown < text.size()) out += L"...";
    out += L'"';
    return out;
}

std::wstring_view ViewOf(BSTR text) {
    if (!text) return {};
    return std::wstring_view(text, SysStringLen(text));
}

bool ReadUnsigned(std::wstring_view text, ULONGLONG max, ULONGLONG* value) {
    if (text.empty()) return false;
    ULONGLONG v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + ULONGLONG(c - L'0');
        if (v > max) return false;
    }
    *value = v;
    return true;
}

}  // namespace orvsim
