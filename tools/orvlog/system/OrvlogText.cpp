/*
 * Converts between UTF-16 and UTF-8, finds where a chunk of UTF-8 can be split, and prints result
 * codes in hex. The Utf8 overloads both end in AppendUtf8, which encodes by hand, while Wide
 * leaves decoding to MultiByteToWideChar.
 */
#include "tools/orvlog/system/OrvlogText.h"

#include <climits>
#include <cstdio>

namespace orvlog {

void AppendUtf8(std::string* out, const wchar_t* text, std::size_t length) {
    // Most arguments are plain ASCII: that part is written in one go, into
    // room made once, rather than a character at a time.
    std::size_t ascii = 0;
    while (ascii < length && (static_cast<unsigned long>(text[ascii]) & 0xFFFFu) < 0x80) ++ascii;
    const std::size_t at = out->size();
    out->resize(at + ascii);
    char* to = &(*out)[0] + at;
    for (std::size_t i = 0; i < ascii; ++i) to[i] = static_cast<char>(text[i]);
    if (ascii == length) return;
    // Three bytes per unit is the most needed: a surrogate pair takes four bytes for its two
    // units.
    out->reserve(out->size() + (length - ascii) * 3);
    for (std::size_t i = ascii; i < length; ++i) {
        // The mask keeps one 16-bit code unit, whatever the width or sign of wchar_t.
        unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFFu;
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            const unsigned long low =
                i + 1 < length ? static_cast<unsigned long>(text[i + 1]) & 0xFFFFu : 0;
            if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The
                // low half is then skipped.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;  // an unpaired surrogate
            }
        }
        if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (c >> 12)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (c >> 18)));
            out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8(const wchar_t* text, std::size_t length) {
    std::string out;
    AppendUtf8(&out, text, length);
    return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    // The API takes an int length. This and a failed conversion both return an empty string, which
    // a caller cannot tell from empty input.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int count = static_cast<int>(text.size());
    // The first call only measures. With an explicit count, no terminating zero is included.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), count, &out[0], needed);
    return out;
}

std::size_t CompleteUtf8Length(const char* data, std::size_t size) {
    // A character is at most four bytes: only its lead byte says how many.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char c = static_cast<unsigned char>(data[size - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // For 61 E2 82, the lead E2 is found at back 2 and needs 3 bytes, so 1 is returned; once
        // AC follows, back is 3 and all 4 bytes count.
        return length > back ? size - back : size;
    }
    // No lead byte within the last three bytes: nothing there is known to be cut short, so nothing
    // is held back.
    return size;
}

std::string HexResult(HRESULT hr) {
    char text[16];
    // Going through ULONG first keeps a negative hr from being sign-extended where unsigned long
    // is wider.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return text;
}

}  // namespace orvlog
