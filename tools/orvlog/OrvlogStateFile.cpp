/*
 * Reads and replaces the small file that keeps a position between runs. Two sets of the same four
 * helpers, one for Windows and one for POSIX, do the file work and report the system's reason for
 * a failure; the StateFile methods add the path to it and check the content. A new number goes
 * through Prepare, which writes path_ + ".tmp", and then through either Commit or Discard. The
 * object itself holds nothing but the path, so the temporary file is the only link between these
 * steps.
 */
#include "tools/orvlog/OrvlogStateFile.h"

#include "tools/orvlog/OrvlogNumberText.h"
#include "tools/orvlog/OrvlogSystemText.h"
#include "tools/orvlog/OrvlogText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvlog {

namespace {

// A state file is a number and a line end; anything longer is not one.
constexpr std::size_t kMaxStateBytes = 64;

#ifdef _WIN32

// Call it straight after the call that failed: any other Windows call in between may replace the
// error code.
std::string LastErrorText() {
    const DWORD code = GetLastError();
    const std::string text = SystemMessage(code);
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

// One open file, closed when the holder goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    // A copy would close the same handle a second time.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// 0: read; 1: no such file; -1: failed.
int ReadWhole(const std::string& path, std::string* content, std::string* why) {
    const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return 1;
        // Put back because LastErrorText asks for the code again.
        SetLastError(code);
        *why = LastErrorText();
        return -1;
    }
    // One byte above the limit, so that a file that is too long shows as such: it yields 65 bytes,
    // which Load refuses, without being read whole.
    char buffer[kMaxStateBytes + 1];
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
        *why = LastErrorText();
        return -1;
    }
    content->assign(buffer, read);
    return 0;
}

bool WriteTemporary(const std::string& path, const std::string& content, std::string* why) {
    const std::wstring temporary = Wide(path + ".tmp");
    bool ok = false;
    {
        // CREATE_ALWAYS empties a temporary file that a killed run left behind; share mode 0 keeps
        // others from opening it while it is being written.
        const FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsOpen()) {
            *why = LastErrorText();
            return false;
        }
        DWORD written = 0;
        ok = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                       nullptr) &&
             written == content.size();
        if (!ok) *why = LastErrorText();
    }
    // Closed first: an open file cannot be deleted.
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

bool RenameTemporary(const std::string& path, std::string* why) {
    const std::wstring target = Wide(path);
    // Must be the name that WriteTemporary used.
    const std::wstring temporary = target + L".tmp";
    // Without MOVEFILE_REPLACE_EXISTING the move fails as soon as a state file exists, that is, on
    // every run but the first.
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    *why = LastErrorText();
    DeleteFileW(temporary.c_str());
    return false;
}

void RemoveTemporary(const std::string& path) { DeleteFileW(Wide(path + ".tmp").c_str()); }

#else

// Same results as the Windows version: 0 for read, 1 for no such file, -1 for failed.
int ReadWhole(const std::string& path, std::string* content, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return 1;
        *why = std::strerror(errno);
        return -1;
    }
    char buffer[kMaxStateBytes + 1];
    ssize_t n;
    do {
        n = read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // Taken before close, which may change errno.
    if (n < 0) *why = std::strerror(errno);
    close(fd);
    if (n < 0) return -1;
    content->assign(buffer, static_cast<std::size_t>(n));
    return 0;
}

// A short write counts as a failure and is not continued, since the content is only a few bytes.
// No temporary file stays behind after a failed write.
bool WriteTemporary(const std::string& path, const std::string& content, std::string* why) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    ssize_t n;
    do {
        n = write(fd, content.data(), content.size());
    } while (n < 0 && errno == EINTR);
    bool ok = n == static_cast<ssize_t>(content.size());
    if (!ok) *why = n < 0 ? std::strerror(errno) : "the file was written only in part";
    // Some file systems report a failed write only on close. An earlier cause is kept, as it says
    // more.
    if (close(fd) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool RenameTemporary(const std::string& path, std::string* why) {
    const std::string temporary = path + ".tmp";
    // On POSIX rename replaces an existing target in one step, so a reader sees either the old
    // file or the new one.
    if (rename(temporary.c_str(), path.c_str()) == 0) return true;
    *why = std::strerror(errno);
    unlink(temporary.c_str());
    return false;
}

void RemoveTemporary(const std::string& path) { unlink((path + ".tmp").c_str()); }

#endif

}  // namespace

// On failure *position is left as it was.
bool StateFile::Load(std::optional<ULONG>* position, std::string* why) const {
    std::string content;
    std::string cause;
    const int read = ReadWhole(path_, &content, &cause);
    if (read == 1) {
        position->reset();
        return true;
    }
    if (read < 0) {
        *why = "the state file \"" + path_ + "\" cannot be read: " + cause;
        return false;
    }
    std::size_t end = content.size();
    // One line end is dropped, "\n" or "\r\n", so that a file edited by hand on Windows still
    // loads.
    if (end > 0 && content[end - 1] == '\n') --end;
    if (end > 0 && content[end - 1] == '\r') --end;
    unsigned long long value = 0;
    // Ten digits are the length of 4294967295. The limit also keeps value far from overflow; an
    // empty file is refused here too.
    bool valid = end > 0 && end <= 10;
    for (std::size_t i = 0; valid && i < end; ++i) {
        valid = content[i] >= '0' && content[i] <= '9';
        value = value * 10 + static_cast<unsigned long long>(content[i] - '0');
    }
    // 4294967296 has ten digits and passes the loop, but does not fit a ULONG and is refused here.
    if (!valid || value > 4294967295ull) {
        *why = "the state file \"" + path_ +
               "\" does not hold a sequence number (0 to 4294967295 on a line of its own)";
        return false;
    }
    *position = static_cast<ULONG>(value);
    return true;
}

// The state file itself is not touched, so after a failure it still holds the old number.
bool StateFile::Prepare(ULONG position, std::string* why) const {
    std::string content;
    AppendUnsigned(&content, position);
    content.push_back('\n');
    std::string cause;
    if (WriteTemporary(path_, content, &cause)) return true;
    *why = "the state file \"" + path_ + "\" cannot be written: " + cause;
    return false;
}

// Needs a successful Prepare before it. A failed rename deletes the temporary file, so trying
// again means starting with Prepare.
bool StateFile::Commit(std::string* why) const {
    std::string cause;
    if (RenameTemporary(path_, &cause)) return true;
    *why = "the state file \"" + path_ + "\" cannot be written: " + cause;
    return false;
}

// Reports no failure: a temporary file that stays is overwritten by the next Prepare.
void StateFile::Discard() const { RemoveTemporary(path_); }

// For a caller with no output to place between the two steps.
bool StateFile::Store(ULONG position, std::string* why) const {
    return Prepare(position, why) && Commit(why);
}

}  // namespace orvlog
