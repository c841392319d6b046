// The progress line of a long list: on a terminal only, so that logs and
// pipes never see carriage returns, and only when the events go elsewhere,
// so that it never runs into them. It is rewritten in place after each
// batch from the second on, wiped before any other diagnostic, and replaced
// at the end by the total.
#pragma once

#include <ostream>
#include <string>

namespace orvlog {

class Progress {
public:
    Progress(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    void BatchDone(unsigned long long eventsRead, unsigned long batches);
    // Removes the line, so that another message can be written.
    void Wipe();
    // The total, on a line of its own; nothing when not on a terminal.
    void Finish(unsigned long long listed, unsigned long long eventsRead, unsigned long batches);

private:
    void Show(const std::string& text, const char* ending = "");

    std::ostream& err_;
    bool terminal_;
    std::size_t shown_ = 0;  // length of the line on the screen
};

}  // namespace orvlog
