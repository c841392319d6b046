// Reading an enumerator's records into plain values, freeing each copy the
// way a client must.
#pragma once

#include "OrvEventLog.h"

#include <string>
#include <vector>

namespace orvtest {

struct ArgumentValue {
    OrvElogParamType kind;
    float real = 0;
    LONG integer = 0;
    std::wstring text;
    bool nullText = false;
};

struct RecordValue {
    OrvElogType type;
    ULONG id, number, sequenceNumber;
    unsigned long long time;
    std::vector<ArgumentValue> arguments;
    bool hasArgumentBlock;
};

// Whether two records hold the same values: the fields, and the arguments
// kind by kind (floats by their bits, strings by their text and whether they
// are null). Whether a record without arguments has a block of length zero
// is no value of it: a copy always has one, a parsed record only when it
// named kinds.
bool SameValues(const RecordValue& a, const RecordValue& b);
bool SameValues(const std::vector<RecordValue>& a, const std::vector<RecordValue>& b);

// Copies one record's values.
RecordValue ValueOf(const OrvElogMsg& record);
// Frees what a caller owns of a record handed out by RemNext.
void FreeRecordCopy(OrvElogMsg& record);
// RemNext one at a time to the end; every copy is freed.
std::vector<RecordValue> DrainRecords(IEnumEvents* enumerator);
// The enumerator's records where they stand, read through IOrvEnumInternal
// whatever the position; empty when it has none or no such interface.
std::vector<RecordValue> InPlaceRecords(IEnumEvents* enumerator);

}  // namespace orvtest
