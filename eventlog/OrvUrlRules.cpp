// Which URLs name an event log, and when two of them name one controller.
#include "eventlog/COrvEventLog.h"

namespace {

const OLECHAR kLogsSegment[] = L"EVENTLOGS";
constexpr unsigned kLogsSegmentLength = 9;

// Length of the controller prefix: up to, not including, the first "/" found
// from the second character on, or the whole string.
unsigned ControllerPrefixLength(const OLECHAR* url) {
    unsigned n = 0;
    while (url[n] && !(n >= 1 && url[n] == L'/')) ++n;
    return n;
}

}  // namespace

bool COrvEventLog::IsEventLogUrl(BSTR url) {
    if (!url || url[0] != L'/') return false;
    unsigned length = 0;
    unsigned slashes = 0;
    unsigned slashAt[3] = {0, 0, 0};
    for (; url[length]; ++length) {
        if (url[length] == L'/') {
            if (slashes < 3) slashAt[slashes] = length;
            ++slashes;
        }
    }
    // The whole string is what the controller is sent: text behind an
    // embedded NUL would pass unchecked.
    if (length != SysStringLen(url)) return false;
    if (url[length - 1] == L'/' || slashes != 3) return false;
    // The segment must be "EVENTLOGS" exactly: compared over the longer of
    // the two lengths, so neither a prefix nor an extension matches.
    const OLECHAR* segment = url + slashAt[1] + 1;
    const unsigned segmentLength = slashAt[2] - slashAt[1] - 1;
    if (segmentLength != kLogsSegmentLength) return false;
    for (unsigned i = 0; i < kLogsSegmentLength; ++i) {
        if (segment[i] != kLogsSegment[i]) return false;
    }
    return true;
}

bool COrvEventLog::IsSameController(const OLECHAR* newUrl, const OLECHAR* boundUrl) {
    const unsigned a = ControllerPrefixLength(newUrl);
    const unsigned b = ControllerPrefixLength(boundUrl);
    const unsigned n = a > b ? a : b;
    for (unsigned i = 0; i < n; ++i) {
        if (newUrl[i] != boundUrl[i]) return false;
        if (!newUrl[i]) break;
    }
    return true;
}
