// The three output formats of list and follow. Every line is complete in
// itself, so that follow can print each event as it comes. A formatter
// appends to the caller's buffer: a batch is written into one buffer that
// is reused from batch to batch, with no string made per field.
#pragma once

#include "tools/orvlog/format/OrvlogEventView.h"
#include "tools/orvlog/format/OrvlogSequence.h"

#include <memory>
#include <string>

namespace orvlog {

enum class OutputFormat { Text, Json, Csv };

class EventFormatter {
public:
    virtual ~EventFormatter() = default;
    // The line before the first event: the column titles; nothing for json.
    virtual void AppendHeader(std::string* out) const = 0;
    // One event, newline included.
    virtual void AppendEvent(const EventView& event, std::string* out) const = 0;
    // A line that marks lost events among the events; nothing where the
    // format has no place for it (the message on standard error says it).
    virtual void AppendGap(const Gap& gap, std::string* out) const = 0;

    std::string Header() const;
    std::string Event(const EventView& event) const;
    std::string GapLine(const Gap& gap) const;
};

// localTime: text shows the local time of this machine (--local); json and
// csv keep UTC, which a program reads without knowing the zone.
std::unique_ptr<EventFormatter> MakeFormatter(OutputFormat format, bool localTime = false);

// Shared by the formats.
// "error", "warning", "state", or "none" for a record without a known type:
// the words of --type.
const char* TypeName(OrvElogType type);
// The shortest decimal text that reads back as the same float; "inf",
// "-inf" or "nan" for the values that have no decimal form.
std::string FloatText(float value);

}  // namespace orvlog
