#include "tools/orvlog/system/OrvlogOutput.h"

#include "platform/OrvPlatform.h"
#include "tools/orvlog/system/OrvlogSystemText.h"
#include "tools/orvlog/system/OrvlogText.h"

#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvlog {

namespace {

// Large enough that a batch of the controller's optimal size goes out in
// one or two writes.
constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

FileOutput::FileOutput() {
    buffer_.reserve(kBufferBytes);
#ifdef _WIN32
    handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    // The C runtime's descriptor too, for anything that writes through it.
    _setmode(_fileno(stdout), _O_BINARY);
#else
    fd_ = STDOUT_FILENO;
    // A pipe whose reader has gone ends the process, as for any filter,
    // even when the parent left SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
#endif
}

FileOutput::FileOutput(const std::string& path, bool replace) : owned_(true) {
    buffer_.reserve(kBufferBytes);
    // Made in one step with the check, so that no file that appears
    // meanwhile is emptied.
#ifdef _WIN32
    handle_ = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        if (error_ == 0) error_ = ERROR_OPEN_FAILED;
        existed_ = error_ == ERROR_FILE_EXISTS || error_ == ERROR_ALREADY_EXISTS;
    }
#else
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
    if (fd_ < 0) {
        error_ = static_cast<unsigned long>(errno);
        existed_ = errno == EEXIST;
    }
#endif
}

FileOutput::~FileOutput() {
    Drain();
    if (!owned_) return;
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
    if (fd_ >= 0) close(fd_);
#endif
}

bool FileOutput::SyncToDisk() {
    if (!Drain()) return false;
#ifdef _WIN32
    if (!FlushFileBuffers(handle_)) {
        error_ = GetLastError();
        return false;
    }
#else
    if (fsync(fd_) != 0) {
        error_ = static_cast<unsigned long>(errno);
        return false;
    }
#endif
    return true;
}

bool FileOutput::WriteAll(const char* data, std::size_t size) {
    if (error_) return false;
#ifdef _WIN32
    const HANDLE out = handle_;
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(out, data, chunk, &written, nullptr)) {
            error_ = GetLastError();
            if (error_ == 0) error_ = ERROR_WRITE_FAULT;
            return false;
        }
        data += written;
        size -= written;
    }
#else
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = static_cast<unsigned long>(errno);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
#endif
    return true;
}

bool FileOutput::Drain() {
    const bool ok = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
    if (error_) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    buffer_.push_back(traits_type::to_char_type(c));
    if (buffer_.size() >= kBufferBytes && !Drain()) return traits_type::eof();
    return c;
}

std::streamsize FileOutput::xsputn(const char* s, std::streamsize n) {
    if (error_) return 0;
    const std::size_t size = static_cast<std::size_t>(n);
    if (buffer_.size() + size <= kBufferBytes) {
        buffer_.append(s, size);
        return n;
    }
    // A block larger than the room left: what is buffered first, then the
    // block itself without copying it.
    if (!Drain()) return 0;
    if (size >= kBufferBytes) return WriteAll(s, size) ? n : 0;
    buffer_.append(s, size);
    return n;
}

int FileOutput::sync() { return Drain() ? 0 : -1; }

bool FileOutput::ReaderGone() const {
#ifdef _WIN32
    return error_ == ERROR_BROKEN_PIPE || error_ == ERROR_NO_DATA ||
           error_ == ERROR_PIPE_NOT_CONNECTED;
#else
    return error_ == EPIPE;
#endif
}

std::string FileOutput::Cause() const {
#ifdef _WIN32
    const std::string text = SystemMessage(static_cast<DWORD>(error_));
    return text.empty() ? "Windows error " + std::to_string(error_) : text;
#else
    return std::strerror(static_cast<int>(error_));
#endif
}

}  // namespace orvlog
