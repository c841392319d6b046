// The three output formats of list and follow. Every line is complete in
// itself, so that follow can print each event as it comes.
#pragma once

#include "tools/orvlog/OrvlogEvent.h"
#include "tools/orvlog/OrvlogOptions.h"
#include "tools/orvlog/OrvlogSequence.h"

#include <memory>
#include <string>

namespace orvlog {

class EventFormatter {
public:
    virtual ~EventFormatter() = default;
    // The line before the first event: the column titles; empty for json.
    virtual std::string Header() const = 0;
    // One event, newline included.
    virtual std::string Event(const LogEvent& event) const = 0;
    // A line that marks lost events among the events; empty where the
    // format has no place for it (the message on standard error says it).
    virtual std::string GapLine(const Gap& gap) const = 0;
};

std::unique_ptr<EventFormatter> MakeFormatter(OutputFormat format);

// Shared by the formats.
// "error", "warning", "state", or "none" for a record without a known type:
// the words of --type.
const char* TypeName(OrvElogType type);
// The shortest decimal text that reads back as the same float; "inf",
// "-inf" or "nan" for the values that have no decimal form.
std::string FloatText(float value);

}  // namespace orvlog
