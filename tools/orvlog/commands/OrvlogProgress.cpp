#include "tools/orvlog/commands/OrvlogProgress.h"

namespace orvlog {

namespace {

std::string Counted(unsigned long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ReadText(unsigned long long eventsRead, unsigned long batches) {
    return Counted(eventsRead, "event", "events") + " read in " +
           Counted(batches, "batch", "batches");
}

}  // namespace

void Progress::Show(const std::string& text, const char* ending) {
    std::string line = "\r" + text;
    if (text.size() < shown_) line.append(shown_ - text.size(), ' ');
    // The ending goes with the line, so that a console gets it in one write.
    line += ending;
    err_ << line << std::flush;
    shown_ = text.size();
}

void Progress::BatchDone(unsigned long long eventsRead, unsigned long batches) {
    if (!terminal_ || batches < 2) return;
    Show("orvlog: " + ReadText(eventsRead, batches));
}

void Progress::Wipe() {
    if (shown_ == 0) return;
    // One piece, as each line is: a console gets it in one write.
    err_ << "\r" + std::string(shown_, ' ') + "\r" << std::flush;
    shown_ = 0;
}

void Progress::Finish(unsigned long long listed, unsigned long long eventsRead,
                      unsigned long batches) {
    if (!terminal_) return;
    const std::string total = "orvlog: " + Counted(listed, "event", "events") + " listed, " +
                              std::to_string(eventsRead) + " read in " +
                              Counted(batches, "batch", "batches");
    if (shown_ == 0) {
        err_ << total << "\n" << std::flush;
    } else {
        Show(total, "\n");
        shown_ = 0;
    }
}

}  // namespace orvlog
