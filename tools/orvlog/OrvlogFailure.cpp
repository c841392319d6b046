#include "tools/orvlog/OrvlogEventSource.h"
#include "tools/orvlog/OrvlogText.h"

namespace orvlog {

std::string FailureMessage(const Failure& failure) {
    std::string message = "orvlog: " + failure.operation + " failed with " + HexResult(failure.hr);
    if (failure.text.empty()) return message + " (no error text)";
    return message + ": " + Utf8(failure.text);
}

}  // namespace orvlog
