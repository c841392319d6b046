#include "simulator/OrvSimText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvsim {

std::wstring Decimal(ULONG value) { return std::to_wstring(static_cast<unsigned long>(value)); }

std::wstring SignedDecimal(LONG value) { return std::to_wstring(static_cast<long>(value)); }

std::wstring FloatText(float value) {
    // Nine significant digits always read back as the same float; fewer
    // usually do and read better ("2.5" rather than "2.50000000"). Of the
    // texts that read back exactly, the shortest wins ("-200" over
    // "-2e+02").
    std::string best;
    for (int digits = 1; digits <= 9; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) != value) continue;
        if (best.empty() || std::strlen(buffer) < best.size()) best = buffer;
    }
    return std::wstring(best.begin(), best.end());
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
