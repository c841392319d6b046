/*
 * Builds views over the two kinds of record and reads their arguments; the pointer that is set
 * tells Argument which kind stands behind the view.
 */
#include "tools/orvlog/format/OrvlogEventView.h"

namespace orvlog {

// A null argument array counts as no arguments whatever noArgs says, so a loop up to
// ArgumentCount() does not index it.
EventView::EventView(const OrvElogMsg& record)
    : type(record.type),
      domain(record.id),
      number(record.number),
      time(record.eventTime),
      sequenceNumber(record.sequenceNumber),
      records_(record.arguments),
      count_(record.arguments ? record.noArgs : 0) {}

EventView::EventView(const LogEvent& event)
    : type(event.type),
      domain(event.domain),
      number(event.number),
      time(event.time),
      sequenceNumber(event.sequenceNumber),
      copies_(event.arguments.data()),
      count_(event.arguments.size()) {}

// The caller keeps index below ArgumentCount(), as CopyEventInto does.
ArgumentView EventView::Argument(std::size_t index) const {
    ArgumentView view;
    if (copies_) {
        const EventArgument& copy = copies_[index];
        view.kind = copy.kind;
        view.floatValue = copy.floatValue;
        view.longValue = copy.longValue;
        if (copy.kind == ElogStr) {
            view.text = copy.text.data();
            view.length = copy.text.size();
        }
        return view;
    }
    const OrvElogArgument& record = records_[index];
    view.kind = record.msgDef;
    switch (record.msgDef) {
        case ElogFloat: view.floatValue = record.theArg.argFloat; break;
        case ElogLong: view.longValue = record.theArg.argLong; break;
        case ElogStr:
            view.text = record.theArg.argStr ? record.theArg.argStr : L"";
            // SysStringLen reads the length stored with the BSTR, so a null character inside the
            // string does not cut it short.
            view.length = record.theArg.argStr ? SysStringLen(record.theArg.argStr) : 0;
            break;
        default: break;
    }
    return view;
}

}  // namespace orvlog
