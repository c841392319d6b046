// The executable's standard output: a stream buffer over the file
// descriptor (the file handle on Windows), written in binary mode from a
// large buffer, so that a file, a pipe or the null device gets the bytes of
// a whole batch in one write and CSV or JSON come out byte for byte the same
// on every build. Each write is checked: the stream fails on the first
// write that does not go through, and says why.
#pragma once

#include <streambuf>
#include <string>

namespace orvlog {

// Why writing the output stopped, as a command reports it.
class OutputFailure {
public:
    virtual ~OutputFailure() = default;
    // The reader of a pipe has gone: the command ends quietly.
    virtual bool ReaderGone() const = 0;
    // The cause in words, for any other failure ("no space left on device").
    virtual std::string Cause() const = 0;
};

class FileOutput : public std::streambuf, public OutputFailure {
public:
    // The process's standard output.
    FileOutput();
    // A file made for writing, an existing one emptied when replace says
    // so; Failed() and Cause() say when it could not be, Existed() when it
    // was there and not to be replaced.
    FileOutput(const std::string& path, bool replace);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    bool Failed() const { return error_ != 0; }
    bool Existed() const { return existed_; }
    // Writes what is buffered and has the system put it on the disk.
    bool SyncToDisk();

    bool ReaderGone() const override;
    std::string Cause() const override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool WriteAll(const char* data, std::size_t size);
    bool Drain();

    std::string buffer_;
    unsigned long error_ = 0;  // errno, or GetLastError() on Windows
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
    bool owned_ = false;
    bool existed_ = false;
};

// The exit status of a command whose reader went away: that of a process
// that SIGPIPE ended, as shells report it (natively the signal itself ends
// the process first).
constexpr int kExitReaderGone = 141;

}  // namespace orvlog
