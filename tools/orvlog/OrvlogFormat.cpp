/*
 * Chooses the formatter for an output format and holds the type words and float text that formats
 * share.
 */
#include "tools/orvlog/OrvlogFormat.h"

#include <charconv>

namespace orvlog {

// Declared here and not in the header, so callers come through MakeFormatter.
std::unique_ptr<EventFormatter> MakeTextFormatter();
std::unique_ptr<EventFormatter> MakeJsonFormatter();
std::unique_ptr<EventFormatter> MakeCsvFormatter();

std::unique_ptr<EventFormatter> MakeFormatter(OutputFormat format) {
    switch (format) {
        case OutputFormat::Json: return MakeJsonFormatter();
        case OutputFormat::Csv: return MakeCsvFormatter();
        case OutputFormat::Text: break;
    }
    return MakeTextFormatter();
}

const char* TypeName(OrvElogType type) {
    switch (type) {
        case ElogError: return "error";
        case ElogWarning: return "warning";
        case ElogStateChange: return "state";
        default: return "none";
    }
}

std::string FloatText(float value) {
    char text[32];
    // to_chars writes no terminating null, so the string ends at r.ptr; 32 characters hold the
    // shortest form of any float.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

}  // namespace orvlog
