/*
 * Picks the formatter for an output format and wraps the appending calls in versions that return a
 * fresh string, for callers without a buffer of their own.
 */
#include "tools/orvlog/format/OrvlogFormat.h"

#include "tools/orvlog/system/OrvlogNumberText.h"

namespace orvlog {

// The class behind MakeCsvFormatter is local to its own source file, so this declaration is the
// way to reach it and must match the definition there.
std::unique_ptr<EventFormatter> MakeTextFormatter(bool localTime);
std::unique_ptr<EventFormatter> MakeJsonFormatter();
std::unique_ptr<EventFormatter> MakeCsvFormatter();

std::unique_ptr<EventFormatter> MakeFormatter(OutputFormat format, bool localTime) {
    switch (format) {
        case OutputFormat::Json: return MakeJsonFormatter();
        case OutputFormat::Csv: return MakeCsvFormatter();
        // Text leaves the switch for the return below, which also gives a value outside the enum a
        // formatter.
        case OutputFormat::Text: break;
    }
    return MakeTextFormatter(localTime);
}

std::string EventFormatter::Header() const {
    std::string text;
    AppendHeader(&text);
    return text;
}

std::string EventFormatter::Event(const EventView& event) const {
    std::string text;
    AppendEvent(event, &text);
    return text;
}

std::string EventFormatter::GapLine(const Gap& gap) const {
    std::string text;
    AppendGap(gap, &text);
    return text;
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
    std::string text;
    AppendFloat(&text, value);
    return text;
}

}  // namespace orvlog
