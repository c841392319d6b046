#include "tools/orvlog/format/OrvlogEvent.h"

namespace orvlog {

void CopyEventInto(const OrvElogMsg& record, LogEvent* event) {
    event->type = record.type;
    event->domain = record.id;
    event->number = record.number;
    event->time = record.eventTime;
    event->sequenceNumber = record.sequenceNumber;
    const ULONG count = record.arguments ? record.noArgs : 0;
    event->arguments.resize(count);
    for (ULONG i = 0; i < count; ++i) {
        const OrvElogArgument& from = record.arguments[i];
        EventArgument& to = event->arguments[i];
        to.kind = from.msgDef;
        to.floatValue = 0.0f;
        to.longValue = 0;
        to.text.clear();
        switch (from.msgDef) {
            case ElogFloat: to.floatValue = from.theArg.argFloat; break;
            case ElogLong: to.longValue = from.theArg.argLong; break;
            case ElogStr:
                // A null BSTR is the empty string.
                if (from.theArg.argStr) {
                    to.text.assign(from.theArg.argStr, SysStringLen(from.theArg.argStr));
                }
                break;
            default: break;
        }
    }
}

LogEvent CopyEvent(const OrvElogMsg& record) {
    LogEvent event;
    CopyEventInto(record, &event);
    return event;
}

}  // namespace orvlog
