// --state FILE: the sequence number of the last event that a run wrote out,
// kept between runs, so that a script asks for "what is new since last
// time". The file holds the number and a line end. It is replaced as a
// whole (a temporary file beside it, then renamed over it), so that a run
// killed at any moment leaves either the old number or the new one, never
// a part of either.
#pragma once

#include "platform/OrvPlatform.h"

#include <optional>
#include <string>

namespace orvlog {

class StateFile {
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // *position stays empty when the file does not exist yet (a first run).
    // False, with *why, when it cannot be read or holds anything but a
    // sequence number.
    bool Load(std::optional<ULONG>* position, std::string* why) const;
    bool Store(ULONG position, std::string* why) const;
    // Store in two steps, so that the step after the output of a batch is
    // one rename: Prepare writes the new number beside FILE before the
    // output goes out, Commit puts it in place once the output is out, and
    // Discard drops a prepared number whose output failed.
    bool Prepare(ULONG position, std::string* why) const;
    bool Commit(std::string* why) const;
    void Discard() const;

private:
    std::string path_;
};

}  // namespace orvlog
