// One event as the filters and the formats read it: a small view over the
// record where it stands, either the OrvElogMsg that the component lends
// (GetElems) or a LogEvent that orvlog holds itself. Nothing is copied but
// the few numbers of the record; the strings stay where they are, so the
// record must outlive the view.
#pragma once

#include "tools/orvlog/format/OrvlogEvent.h"

#include <cstddef>

namespace orvlog {

// One argument: the value of its kind, the others zero; text is null for
// anything but a string, and a null BSTR is the empty string.
struct ArgumentView {
    OrvElogParamType kind = ElogNoParamType;
    float floatValue = 0.0f;
    LONG longValue = 0;
    const wchar_t* text = nullptr;
    std::size_t length = 0;
};

class EventView {
public:
    // Implicit, so that an event of either kind can be handed to a format.
    EventView(const OrvElogMsg& record);  // NOLINT(google-explicit-constructor)
    EventView(const LogEvent& event);     // NOLINT(google-explicit-constructor)

    OrvElogType type;
    ULONG domain;
    ULONG number;
    FILETIME time;
    ULONG sequenceNumber;

    std::size_t ArgumentCount() const { return count_; }
    ArgumentView Argument(std::size_t index) const;

private:
    // Exactly one of them is set, unless there are no arguments.
    const OrvElogArgument* records_ = nullptr;
    const EventArgument* copies_ = nullptr;
    std::size_t count_ = 0;
};

// A copy that owns its strings, into an event that held another one: its
// argument list and strings are reused, so that a batch read into the
// events of the batch before allocates nothing once they are large enough.
void CopyEventInto(const EventView& view, LogEvent* event);

}  // namespace orvlog
