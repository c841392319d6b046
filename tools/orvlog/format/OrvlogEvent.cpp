/*
 * Copies a viewed event, arguments included, into a LogEvent that owns its strings.
 */
#include "tools/orvlog/format/OrvlogEventView.h"

namespace orvlog {

void CopyEventInto(const EventView& view, LogEvent* event) {
    event->type = view.type;
    event->domain = view.domain;
    event->number = view.number;
    event->time = view.time;
    event->sequenceNumber = view.sequenceNumber;
    event->arguments.resize(view.ArgumentCount());
    for (std::size_t i = 0; i < view.ArgumentCount(); ++i) {
        const ArgumentView from = view.Argument(i);
        EventArgument& to = event->arguments[i];
        to.kind = from.kind;
        to.floatValue = from.floatValue;
        to.longValue = from.longValue;
        // A number has null text and length 0; the empty literal stands in for the null pointer,
        // and the assignment clears any string left from the event before.
        to.text.assign(from.text ? from.text : L"", from.length);
    }
}

}  // namespace orvlog
