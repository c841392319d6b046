/*
 * Decodes bytes into wide text, cuts text into fields and turns it into BSTRs. Decoding cannot
 * reject an input: whatever is not valid UTF-8 becomes one character per byte. The functions share
 * no state.
 */
#include "tests/fuzz/FuzzInput.h"

namespace orvfuzz {

namespace {

// Splits into surrogates even where wchar_t has 32 bits. U+1F600 less 0x10000 is 0xF600, which
// gives 0xD83D and 0xDE00.
void Append(std::wstring& out, unsigned long codePoint) {
    if (codePoint > 0xFFFF) {
        codePoint -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        out += static_cast<wchar_t>(codePoint);
    }
}

}  // namespace

std::wstring WideFromBytes(const std::uint8_t* data, std::size_t size) {
    std::wstring out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t lead = data[i];
        std::size_t length = 0;
        unsigned long codePoint = 0;
        unsigned long minimum = 0;
        // Leads outside the three ranges keep length 0 and so count as invalid.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const std::uint8_t next = data[i + k];
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
        }
        // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
        valid = valid && codePoint >= minimum && codePoint <= 0x10FFFF &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
            Append(out, codePoint);
            i += length;
        } else {
            out += static_cast<wchar_t>(lead);
            // Only the lead is consumed, so the bytes after it are tried afresh: E2 41 gives
            // U+00E2 and then A.
            ++i;
        }
    }
    return out;
}

std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator,
                                      std::size_t maxFields) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    // The + 1 reserves the last field for the rest: with a limit of 2, a,b,c cut at commas gives
    // "a" and "b,c".
    while (fields.size() + 1 < maxFields) {
        const std::size_t at = text.find(separator, start);
        if (at == std::wstring::npos) break;
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

std::wstring UpToNul(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

BSTR AllocBstr(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace orvfuzz
