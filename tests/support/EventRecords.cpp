#include "tests/support/EventRecords.h"

#include "OrvHolders.h"

namespace orvtest {

RecordValue ValueOf(const OrvElogMsg& record) {
    RecordValue v;
    v.type = record.type;
    v.id = record.id;
    v.number = record.number;
    v.sequenceNumber = record.sequenceNumber;
    v.time = (static_cast<unsigned long long>(record.eventTime.dwHighDateTime) << 32) |
             record.eventTime.dwLowDateTime;
    v.hasArgumentBlock = record.arguments != nullptr;
    for (ULONG i = 0; i < record.noArgs && record.arguments; ++i) {
        const OrvElogArgument& a = record.arguments[i];
        ArgumentValue arg;
        arg.kind = a.msgDef;
        if (a.msgDef == ElogFloat) arg.real = a.theArg.argFloat;
        if (a.msgDef == ElogLong) arg.integer = a.theArg.argLong;
        if (a.msgDef == ElogStr) {
            arg.nullText = a.theArg.argStr == nullptr;
            if (a.theArg.argStr) arg.text.assign(a.theArg.argStr, SysStringLen(a.theArg.argStr));
        }
        v.arguments.push_back(arg);
    }
    return v;
}

void FreeRecordCopy(OrvElogMsg& record) {
    OrvFreeElogMsgContents(record);
    record.arguments = nullptr;
    record.noArgs = 0;
}

std::vector<RecordValue> DrainRecords(IEnumEvents* enumerator) {
    std::vector<RecordValue> values;
    for (;;) {
        OrvElogMsg record;
        ULONG fetched = 0;
        const HRESULT hr = enumerator->RemNext(1, &record, &fetched);
        if (FAILED(hr) || fetched != 1) break;
        values.push_back(ValueOf(record));
        FreeRecordCopy(record);
    }
    return values;
}

}  // namespace orvtest
