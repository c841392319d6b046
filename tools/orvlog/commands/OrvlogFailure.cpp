/*
 * Turns a failure into one message for the user. SplitLocation peels the source locations off the
 * end of the error text, and FailureText joins operation, result, message, location, reason and
 * advice in that order. The system's wording for the result stands in when no message is left.
 */
#include "tools/orvlog/commands/OrvlogFailure.h"
#include "tools/orvlog/system/OrvlogSystemText.h"
#include "tools/orvlog/system/OrvlogText.h"

namespace orvlog {

namespace {

// Every failure site of the component lies in this file; its error texts
// end in one or more "<file>[<line>]; ", the first after a ":" or glued to
// the text.
constexpr char kComponentFile[] = "OrvEventLogImpl.cpp[";
// Leaves out the terminating null that sizeof counts.
constexpr std::size_t kComponentFileLength = sizeof kComponentFile - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the location that ends at end begins, or end when there is none.
std::size_t LocationStart(const std::string& text, std::size_t end) {
    if (end < 2 || text.compare(end - 2, 2, "; ") != 0) return end;
    std::size_t close = end - 2;
    if (close == 0 || text[close - 1] != ']') return end;
    std::size_t digits = close - 1;
    while (digits > 0 && IsDigit(text[digits - 1])) --digits;
    // At least one digit is required, and the length check keeps the subtraction after it from
    // wrapping below zero.
    if (digits == close - 1 || digits < kComponentFileLength ||
        text.compare(digits - kComponentFileLength, kComponentFileLength, kComponentFile) != 0) {
        return end;
    }
    return digits - kComponentFileLength;
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    return text.substr(first, last - first);
}

}  // namespace

ErrorText SplitLocation(const std::string& text) {
    std::size_t start = text.size();
    // Steps backwards one location at a time until LocationStart hands back its own argument.
    // "Bad:OrvEventLogImpl.cpp[12]; OrvEventLogImpl.cpp[40]; " takes two steps and gives the
    // message "Bad" and the location "OrvEventLogImpl.cpp[12]; OrvEventLogImpl.cpp[40]".
    for (std::size_t next = LocationStart(text, start); next != start;
         next = LocationStart(text, start)) {
        start = next;
    }
    if (start == text.size()) return {Trimmed(text), {}};
    std::string message = text.substr(0, start);
    if (!message.empty() && message.back() == ':') message.pop_back();
    // Only the last "; " is cut; those between locations stay.
    std::string location = text.substr(start, text.size() - start - 2);
    return {Trimmed(message), location};
}

std::string FailureMessage(const Failure& failure) { return "orvlog: " + FailureText(failure); }

std::string FailureText(const Failure& failure) {
    std::string message = failure.operation + " failed with " + HexResult(failure.hr);
    const ErrorText text = SplitLocation(Utf8(failure.text));
    // A text made up of locations alone also lands here, and its location is still appended below.
    if (text.message.empty()) {
        const std::string platform = SystemMessage(static_cast<DWORD>(failure.hr));
        message += platform.empty() ? " (no error text)"
                                    : ": no error text came with it; " + HexResult(failure.hr) +
                                          " is \"" + platform + "\"";
    } else {
        message += ": " + text.message;
    }
    if (!text.location.empty()) message += " (at " + text.location + ")";
    if (!failure.reason.empty()) {
        message += "; the controller connection component says: " + Utf8(failure.reason);
    }
    if (!failure.advice.empty()) message += "; " + failure.advice;
    return message;
}

}  // namespace orvlog
