/*
 * Keeps a sequence number and its log's URL on disk between runs, replacing the file by way of a
 * temporary beside it. Load resolves a link, reads and checks the file, then looks into the
 * temporary for an unconfirmed number. Prepare writes the temporary; Commit renames it over the
 * file, or Discard deletes it. Load has to come first, because it sets target_, the path the other
 * steps work on when the file is a link. The file work exists twice, for Windows and POSIX, under
 * the same function names and results, so the class needs no platform branches.
 */
#include "tools/orvlog/system/OrvlogStateFile.h"

#include "tools/orvlog/system/OrvlogNumberText.h"
#include "tools/orvlog/system/OrvlogSystemText.h"
#include "tools/orvlog/system/OrvlogText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace orvlog {

namespace {

// A state file is a number and a URL, each on a line; anything longer is
// not one.
constexpr std::size_t kMaxStateBytes = 8192;

#ifdef _WIN32

std::string LastErrorText() {
    // The code is taken first, since SystemMessage calls into the system and may change the last
    // error. A code without a text still gives a message, such as "Windows error 1234".
    const DWORD code = GetLastError();
    const std::string text = SystemMessage(code);
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

// One open file, closed when the holder goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    // Two holders of one handle would close it twice, so copying is off.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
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
        // Only this code means a first run. Others, such as a missing directory or refused access,
        // are failures, so that a run does not start over by mistake.
        if (code == ERROR_FILE_NOT_FOUND) return 1;
        SetLastError(code);
        *why = LastErrorText();
        return -1;
    }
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
        // CREATE_ALWAYS empties a temporary that an earlier run left, and share mode 0 keeps other
        // openers out during the write.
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
    const std::wstring temporary = target + L".tmp";
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    *why = LastErrorText();
    // Deleted after the error text is taken, since the deletion may change the last error.
    DeleteFileW(temporary.c_str());
    return false;
}

void RemoveTemporary(const std::string& path) { DeleteFileW(Wide(path + ".tmp").c_str()); }

// Links are left to the file system; the path is the file.
bool ResolveLink(const std::string& path, std::string* target, std::string*) {
    // Empty makes Target() fall back to the path itself.
    target->clear();
    (void)path;
    return true;
}

#else

int ReadWhole(const std::string& path, std::string* content, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return 1;
        *why = std::strerror(errno);
        return -1;
    }
    char buffer[kMaxStateBytes + 1];
    ssize_t n;
    // A signal that arrives before any byte is read gives EINTR, which is no failure: the read is
    // repeated.
    do {
        n = read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // The text is taken before close, which may set errno anew.
    if (n < 0) *why = std::strerror(errno);
    close(fd);
    if (n < 0) return -1;
    content->assign(buffer, static_cast<std::size_t>(n));
    return 0;
}

bool WriteTemporary(const std::string& path, const std::string& content, std::string* why) {
    const std::string temporary = path + ".tmp";
    // O_TRUNC empties a temporary that an earlier run left; the umask narrows 0666.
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
    // A short write sets no errno, so it has a text of its own.
    if (!ok) *why = n < 0 ? std::strerror(errno) : "the file was written only in part";
    // The descriptor is closed in either case, but its error is reported only when the write
    // succeeded, so that the first cause stands. Some file systems report a failed write only at
    // close.
    if (close(fd) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool RenameTemporary(const std::string& path, std::string* why) {
    const std::string temporary = path + ".tmp";
    // Both names lie in one directory, since rename cannot move a file across file systems.
    if (rename(temporary.c_str(), path.c_str()) == 0) return true;
    *why = std::strerror(errno);
    unlink(temporary.c_str());
    return false;
}

void RemoveTemporary(const std::string& path) { unlink((path + ".tmp").c_str()); }

// A symbolic link is followed to the file it names, so that the rename
// replaces that file, not the link. A link to nothing is an error: taken
// for a first run, it would silently start over.
bool ResolveLink(const std::string& path, std::string* target, std::string* why) {
    target->clear();
    struct stat status;
    // A path that is missing or no link leaves target empty and is no error here; ReadWhole
    // reports the missing file.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) {
        char named[4096];
        // readlink adds no terminating zero, so the text is built from the returned length.
        const ssize_t n = readlink(path.c_str(), named, sizeof named - 1);
        const std::string to = n > 0 ? std::string(named, static_cast<std::size_t>(n)) : "?";
        *why = "the state file \"" + path + "\" is a symbolic link to \"" + to +
               "\", which cannot be reached: " + std::strerror(errno) +
               "; remove the link, or make the file it names";
        return false;
    }
    *target = resolved;
    // realpath allocates the result when given no buffer; the caller frees it.
    std::free(resolved);
    return true;
}

#endif

// "298\n/c1/EVENTLOGS/1\n" or, from an older run, "298\n". False when it is
// neither.
bool ParseState(const std::string& content, ULONG* position, std::optional<std::string>* log) {
    // Without a line end, find gives npos and substr takes the whole content, so a bare "298" is
    // read as well.
    std::size_t lineEnd = content.find('\n');
    std::string first = content.substr(0, lineEnd);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    unsigned long long value = 0;
    // Ten digits hold 4294967295 and cannot overflow value; 4294967296 also has ten and falls to
    // the range check below. An empty file fails here, so it is not taken for a first run.
    bool valid = !first.empty() && first.size() <= 10;
    for (std::size_t i = 0; valid && i < first.size(); ++i) {
        valid = first[i] >= '0' && first[i] <= '9';
        value = value * 10 + static_cast<unsigned long long>(first[i] - '0');
    }
    if (!valid || value > 4294967295ull) return false;
    *position = static_cast<ULONG>(value);
    log->reset();
    // In "298\n" the line end is at 3 and the size is 4: no URL follows, and log stays empty.
    if (lineEnd == std::string::npos || lineEnd + 1 == content.size()) return true;
    std::string second = content.substr(lineEnd + 1);
    // The URL counts only with its line end: "298\n/c1/EV", cut short, is refused rather than
    // taken for another log.
    if (second.empty() || second.back() != '\n') return false;
    second.pop_back();
    if (!second.empty() && second.back() == '\r') second.pop_back();
    if (second.empty() || second.find('\n') != std::string::npos) return false;
    *log = second;
    return true;
}

}  // namespace

bool StateFile::Load(SavedPlace* place, std::string* why) {
    *place = SavedPlace{};
    if (!ResolveLink(path_, &target_, why)) return false;
    std::string content;
    std::string cause;
    const int read = ReadWhole(Target(), &content, &cause);
    // No file yet: true, with both fields of place unset.
    if (read == 1) return true;
    if (read < 0) {
        *why = "the state file \"" + path_ + "\" cannot be read: " + cause;
        return false;
    }
    ULONG position = 0;
    std::optional<std::string> log;
    if (!ParseState(content, &position, &log)) {
        *why = "the state file \"" + path_ +
               "\" does not hold a sequence number (0 to 4294967295 on a line of its own, "
               "then the log's URL)";
        return false;
    }
    // A file without a URL passes, since it names no other log.
    if (log && *log != log_) {
        *why = "the state file \"" + path_ + "\" keeps the place in " + *log + ", not in " + log_ +
               "; give each log a state file of its own";
        return false;
    }
    place->position = position;
    // Left by a run that ended between its output and the rename; only a
    // whole number of this log counts.
    std::string pending;
    ULONG unconfirmed = 0;
    // Failures here are ignored, as a temporary is usually absent. An empty log never equals log_,
    // so a temporary cut down to "31" does not count. With 298 in the file and a whole 310 in the
    // temporary, position is 298 and unconfirmed 310.
    if (ReadWhole(Target() + ".tmp", &pending, &cause) == 0 &&
        ParseState(pending, &unconfirmed, &log) && log == log_) {
        place->unconfirmed = unconfirmed;
    }
    return true;
}

// Writes the form that ParseState reads, number and URL each with a line end, and leaves the state
// file itself untouched.
bool StateFile::Prepare(ULONG position, std::string* why) const {
    std::string content;
    AppendUnsigned(&content, position);
    content.push_back('\n');
    content += log_;
    content.push_back('\n');
    std::string cause;
    if (WriteTemporary(Target(), content, &cause)) return true;
    *why = "the state file \"" + path_ + "\" cannot be written: " + cause;
    return false;
}

// Needs a Prepare that succeeded. A failed rename also deletes the temporary, so trying again
// starts with Prepare.
bool StateFile::Commit(std::string* why) const {
    std::string cause;
    if (RenameTemporary(Target(), &cause)) return true;
    *why = "the state file \"" + path_ + "\" cannot be written: " + cause;
    return false;
}

// Reports nothing; a temporary that is not there does no harm.
void StateFile::Discard() const { RemoveTemporary(Target()); }

// Commit is skipped when Prepare fails, so why keeps the first cause.
bool StateFile::Store(ULONG position, std::string* why) const {
    return Prepare(position, why) && Commit(why);
}

}  // namespace orvlog
