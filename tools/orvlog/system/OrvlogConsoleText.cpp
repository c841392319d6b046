/*
 * Collects UTF-8 bytes in buffer_ and hands them to writer_ as UTF-16. xsputn and overflow only
 * append until the buffer is large, sync decides by the buffering mode how much goes out, and each
 * of these paths writes through Write, which leaves an incomplete last character in buffer_ for
 * the next call. The first failure is kept in error_; after it writer_ is not called again and
 * further text is dropped.
 */
#include "tools/orvlog/system/OrvlogConsoleText.h"

#include "tools/orvlog/system/OrvlogSystemText.h"
#include "tools/orvlog/system/OrvlogText.h"

#include "platform/OrvPlatform.h"

namespace orvlog {

namespace {

// Standard output is written at flushes; this much is written in any case.
constexpr std::size_t kMostBuffered = 1u << 16;

}  // namespace

bool ConsoleText::Write(std::size_t length) {
    length = CompleteUtf8Length(buffer_.data(), length);
    if (length == 0) return error_ == 0;
    const std::wstring text = Wide(buffer_.substr(0, length));
    // Erased before the error check, so that the buffer does not keep growing once writing has
    // failed.
    buffer_.erase(0, length);
    if (error_ != 0) return false;
    unsigned long error = 0;
    if (!writer_(text, &error)) {
        // error_ doubles as the failed flag, so a failure that reports 0 is stored as 1.
        error_ = error != 0 ? error : 1;
        return false;
    }
    return true;
}

bool ConsoleText::Drain() { return Write(buffer_.size()); }

ConsoleText::int_type ConsoleText::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ConsoleText::xsputn(const char* s, std::streamsize n) {
    buffer_.append(s, static_cast<std::size_t>(n));
    if (buffer_.size() >= kMostBuffered) {
        const std::size_t lineEnd = buffer_.rfind('\n');
        if (!Write(lineEnd == std::string::npos ? buffer_.size() : lineEnd + 1)) return 0;
    }
    return n;
}

int ConsoleText::sync() {
    if (buffering_ == Buffering::Flushes || (!buffer_.empty() && buffer_[0] == '\r')) {
        return Drain() ? 0 : -1;
    }
    const std::size_t lineEnd = buffer_.rfind('\n');
    if (lineEnd == std::string::npos) return error_ == 0 ? 0 : -1;
    return Write(lineEnd + 1) ? 0 : -1;
}

std::string ConsoleText::Cause() const {
    const std::string text = SystemMessage(static_cast<DWORD>(error_));
    return text.empty() ? "error " + std::to_string(error_) : text;
}

#ifdef _WIN32
ConsoleText::Writer ConsoleText::ForHandle(void* handle) {
    return [handle](const std::wstring& text, unsigned long* error) {
        const wchar_t* at = text.data();
        DWORD left = static_cast<DWORD>(text.size());
        while (left > 0) {
            // One call may take fewer characters than asked, so the loop goes on from at until
            // none are left.
            DWORD written = 0;
            if (!WriteConsoleW(static_cast<HANDLE>(handle), at, left, &written, nullptr) ||
                written == 0) {
                *error = GetLastError();
                return false;
            }
            at += written;
            left -= written;
        }
        return true;
    };
}
#endif

}  // namespace orvlog
