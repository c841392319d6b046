// --state FILE: the sequence number of the last event that a run wrote out,
// kept between runs, so that a script asks for "what is new since last
// time". The file holds the number and, on a second line, the URL of the
// log it belongs to; a file of one number, as older runs wrote it, still
// reads. It is replaced as a whole (a temporary file beside it, then
// renamed over it), so that a run killed at any moment leaves either the
// old number or the new one, never a part of either. A symbolic link is
// written through to its target.
#pragma once

#include "platform/OrvPlatform.h"

#include <optional>
#include <string>

namespace orvlog {

// What a state file says about where to start.
struct SavedPlace {
    // None when the file does not exist yet (a first run).
    std::optional<ULONG> position;
    // A number that a run wrote beside the file before its output and did
    // not put in place after it: it ended in between, so the events up to
    // it may have been written out already.
    std::optional<ULONG> unconfirmed;
};

class StateFile {
public:
    // log: the URL of the log whose place the file keeps.
    StateFile(std::string path, std::string log) : path_(std::move(path)), log_(std::move(log)) {}

    const std::string& Path() const { return path_; }
    // False, with *why, when the file cannot be read, holds anything but a
    // sequence number, belongs to another log, or is a link to nothing.
    bool Load(SavedPlace* place, std::string* why);
    bool Store(ULONG position, std::string* why) const;
    // Store in two steps, so that the step after the output of a batch is
    // one rename: Prepare writes the new number beside FILE before the
    // output goes out, Commit puts it in place once the output is out, and
    // Discard drops a prepared number whose output failed.
    bool Prepare(ULONG position, std::string* why) const;
    bool Commit(std::string* why) const;
    void Discard() const;

private:
    // The file written: the target of a link, else the path itself.
    const std::string& Target() const { return target_.empty() ? path_ : target_; }

    std::string path_;
    std::string log_;
    std::string target_;
};

}  // namespace orvlog
