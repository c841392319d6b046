/*
 * Builds the one-line text that tells the user what failed. FailureText joins the operation, the
 * HRESULT and the error text, after SplitLocation has cut a trailing source location off that text
 * so that it can go last, in parentheses. FailureMessage puts the program's name in front.
 */
#include "tools/orvlog/OrvlogEventSource.h"
#include "tools/orvlog/OrvlogSystemText.h"
#include "tools/orvlog/OrvlogText.h"

namespace orvlog {

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.';
}

}  // namespace

ErrorText SplitLocation(const std::string& text) {
    // The component appends where it found the failure:
    // "<text>:<File>.cpp[<line>]; " or "<text><File>.cpp[<line>]; ".
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ';')) --end;
    // From here on, a text that does not end in a location comes back whole, trailing blanks and
    // semicolons included.
    if (end == 0 || text[end - 1] != ']') return {text, {}};
    const std::size_t open = text.rfind('[', end - 1);
    // At least one digit must stand between the brackets: "[7]" goes on, "[]" does not.
    if (open == std::string::npos || open + 2 > end - 1) return {text, {}};
    for (std::size_t i = open + 1; i + 1 < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return {text, {}};
    }
    std::size_t start = open;
    while (start > 0 && IsNameCharacter(text[start - 1])) --start;
    // The location may be glued to the text ("link downOrvEventLogImpl.cpp"):
    // the file's name begins with its first capital letter.
    for (std::size_t i = start; i < open; ++i) {
        // In "downOrvEventLogImpl.cpp" this moves start from the "d" to the "O". A name without a
        // capital keeps the whole run of name characters.
        if (text[i] >= 'A' && text[i] <= 'Z') {
            start = i;
            break;
        }
    }
    const std::string file = text.substr(start, open - start);
    // Five characters are ".cpp" and at least one before it; the size test also keeps the
    // subtraction from wrapping.
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".cpp") != 0) return {text, {}};
    std::string message = text.substr(0, start);
    if (!message.empty() && message.back() == ':') message.pop_back();
    return {message, text.substr(start, end - start)};
}

std::string FailureMessage(const Failure& failure) { return "orvlog: " + FailureText(failure); }

std::string FailureText(const Failure& failure) {
    std::string message = failure.operation + " failed with " + HexResult(failure.hr);
    const ErrorText text = SplitLocation(Utf8(failure.text));
    // Also true when the component sent nothing but a location; the system's message then stands
    // in, and the location is still appended below.
    if (text.message.empty()) {
        const std::string platform = SystemMessage(static_cast<DWORD>(failure.hr));
        message += platform.empty() ? " (no error text)"
                                    : ": no error text came with it; " + HexResult(failure.hr) +
                                          " is \"" + platform + "\"";
    } else {
        message += ": " + text.message;
    }
    if (!text.location.empty()) message += " (at " + text.location + ")";
    return message;
}

}  // namespace orvlog
