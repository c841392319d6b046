/*
 * Turns one event record of the component into a LogEvent, copying its string arguments.
 */
#include "tools/orvlog/OrvlogEvent.h"

namespace orvlog {

LogEvent CopyEvent(const OrvElogMsg& record) {
    LogEvent event;
    event.type = record.type;
    event.domain = record.id;
    event.number = record.number;
    event.time = record.eventTime;
    event.sequenceNumber = record.sequenceNumber;
    // Without an argument array the event has no arguments, whatever noArgs says.
    if (!record.arguments) return event;
    event.arguments.reserve(record.noArgs);
    for (ULONG i = 0; i < record.noArgs; ++i) {
        const OrvElogArgument& from = record.arguments[i];
        EventArgument to;
        to.kind = from.msgDef;
        switch (from.msgDef) {
            case ElogFloat: to.floatValue = from.theArg.argFloat; break;
            case ElogLong: to.longValue = from.theArg.argLong; break;
            case ElogStr:
                // A null BSTR is the empty string.
                if (from.theArg.argStr) {
                    // SysStringLen reads the length stored with the BSTR, so a null character
                    // inside the text does not cut it short.
                    to.text.assign(from.theArg.argStr, SysStringLen(from.theArg.argStr));
                }
                break;
            // An argument of another kind is still added, with just its kind set, so the later
            // ones keep their positions.
            default: break;
        }
        event.arguments.push_back(std::move(to));
    }
    return event;
}

}  // namespace orvlog
