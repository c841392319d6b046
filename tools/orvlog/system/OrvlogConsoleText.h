// Text for a console window. A console takes UTF-16: orvlog's UTF-8 is
// converted here, a character never cut in two between writes (cut, a
// character outside the BMP came out as two U+FFFD), and each write is one
// call, so that the console gets lines, not single characters.
#pragma once

#include "tools/orvlog/system/OrvlogOutput.h"

#include <functional>
#include <streambuf>
#include <string>

namespace orvlog {

class ConsoleText : public std::streambuf, public OutputFailure {
public:
    // Writes text in one call; false, with *error, when it did not go.
    using Writer = std::function<bool(const std::wstring& text, unsigned long* error)>;
    enum class Buffering {
        // Written at every flush (standard output: a batch at a time).
        Flushes,
        // Written a whole line at a time, however often the stream is
        // flushed (standard error, flushed after every insertion); a line
        // that begins with a carriage return, rewritten in place, goes
        // out as it is.
        Lines,
    };

    ConsoleText(Writer writer, Buffering buffering)
        : writer_(std::move(writer)), buffering_(buffering) {}
    ~ConsoleText() override { Drain(); }
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    // Writes everything that is buffered, a part of a line too.
    bool Drain();

#ifdef _WIN32
    // A writer for the console behind handle (WriteConsoleW).
    static Writer ForHandle(void* handle);
#endif

    bool ReaderGone() const override { return false; }
    std::string Cause() const override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Writes the first length bytes of the buffer, as far as they are
    // whole characters.
    bool Write(std::size_t length);

    Writer writer_;
    Buffering buffering_;
    std::string buffer_;
    unsigned long error_ = 0;
};

}  // namespace orvlog
