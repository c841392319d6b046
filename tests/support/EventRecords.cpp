/*
 * Copies event records into plain values that can be compared after the originals are freed.
 * ValueOf does the copying for both readers: DrainRecords takes records one by one and frees each,
 * while InPlaceRecords looks at the enumerator's own array and frees nothing.
 */
#include "tests/support/EventRecords.h"

#include "OrvHolders.h"

#include <cstring>

namespace orvtest {

namespace {

bool SameArgument(const ArgumentValue& a, const ArgumentValue& b) {
    // Comparing bits makes a NaN equal to an identical NaN, and 0.0 different from -0.0, the
    // reverse of what == gives.
    return a.kind == b.kind && std::memcmp(&a.real, &b.real, sizeof a.real) == 0 &&
           a.integer == b.integer && a.text == b.text && a.nullText == b.nullText;
}

}  // namespace

bool SameValues(const RecordValue& a, const RecordValue& b) {
    if (a.type != b.type || a.id != b.id || a.number != b.number ||
        a.sequenceNumber != b.sequenceNumber || a.time != b.time ||
        a.arguments.size() != b.arguments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.arguments.size(); ++i) {
        if (!SameArgument(a.arguments[i], b.arguments[i])) return false;
    }
    return true;
}

bool SameValues(const std::vector<RecordValue>& a, const std::vector<RecordValue>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameValues(a[i], b[i])) return false;
    }
    return true;
}

RecordValue ValueOf(const OrvElogMsg& record) {
    RecordValue v;
    v.type = record.type;
    v.id = record.id;
    v.number = record.number;
    v.sequenceNumber = record.sequenceNumber;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 4294967298.
    v.time = (static_cast<unsigned long long>(record.eventTime.dwHighDateTime) << 32) |
             record.eventTime.dwLowDateTime;
    v.hasArgumentBlock = record.arguments != nullptr;
    // A null block yields no arguments, even if noArgs is not 0.
    for (ULONG i = 0; i < record.noArgs && record.arguments; ++i) {
        const OrvElogArgument& a = record.arguments[i];
        ArgumentValue arg;
        arg.kind = a.msgDef;
        // Only the member that msgDef selects is read; the other fields keep their defaults, so
        // they compare equal between arguments of one kind.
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
    // Reset so that the record no longer points at freed memory.
    record.arguments = nullptr;
    record.noArgs = 0;
}

std::vector<RecordValue> DrainRecords(IEnumEvents* enumerator) {
    std::vector<RecordValue> values;
    for (;;) {
        OrvElogMsg record;
        ULONG fetched = 0;
        const HRESULT hr = enumerator->RemNext(1, &record, &fetched);
        // The end of the list need not be a failure code, so fetched decides too. The
        // uninitialized record is read only after one was delivered.
        if (FAILED(hr) || fetched != 1) break;
        values.push_back(ValueOf(record));
        FreeRecordCopy(record);
    }
    return values;
}

std::vector<RecordValue> InPlaceRecords(IEnumEvents* enumerator) {
    std::vector<RecordValue> values;
    OrvComPtr<IOrvEnumInternal> internal;
    if (FAILED(enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) return values;
    ULONG count = 0;
    OrvElogMsg* records = nullptr;
    // The array still belongs to the enumerator, so its records are copied but not freed.
    internal->GetElems(&count, &records);
    for (ULONG i = 0; records && i < count; ++i) values.push_back(ValueOf(records[i]));
    return values;
}

}  // namespace orvtest
