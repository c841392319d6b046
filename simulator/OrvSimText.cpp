#include "simulator/OrvSimText.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace orvsim {

std::wstring Decimal(ULONG value) { return std::to_wstring(static_cast<unsigned long>(value)); }

std::wstring SignedDecimal(LONG value) { return std::to_wstring(static_cast<long>(value)); }

namespace {

// The significant digits of the shortest text that reads back as value
// (at most 9): no text with fewer can read back.
int LeastDigits(float value) {
    char buffer[32];
    const std::to_chars_result text =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (text.ec != std::errc()) return 1;
    int digits = 0;
    for (const char* p = buffer; p != text.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') ++digits;
    }
    return digits < 1 ? 1 : digits > 9 ? 9 : digits;
}

}  // namespace

std::wstring FloatText(float value) {
    // Nine significant digits always read back as the same float; fewer
    // usually do and read better ("2.5" rather than "2.50000000"). Of the
    // texts that read back exactly, the shortest wins ("-200" over
    // "-2e+02"); they are those of printf's "%.*g". The conversions both
    // ways take no lock, where the C runtime's take one per call.
    char best[32];
    std::size_t bestLength = 0;
    for (int digits = LeastDigits(value); digits <= 9; ++digits) {
        char buffer[32];
        const std::to_chars_result text = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        if (text.ec != std::errc()) continue;
        const auto length = static_cast<std::size_t>(text.ptr - buffer);
        // Not shorter: it cannot win, read back or not.
        if (bestLength != 0 && length >= bestLength) continue;
        float back = 0;
        const std::from_chars_result read = std::from_chars(buffer, text.ptr, back);
        if (read.ec != std::errc() || read.ptr != text.ptr || back != value) continue;
        std::memcpy(best, buffer, length);
        bestLength = length;
        // Without an exponent, more digits only make a longer text: the
        // value stays in plain notation at every greater precision.
        if (!std::memchr(buffer, 'e', length)) break;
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
