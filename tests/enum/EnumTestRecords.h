// Event records for the enumerator tests: described as plain values, built
// into a real record block (task-memory argument blocks, BSTR strings), and
// read back from what an enumerator hands out.
#pragma once

#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvEventEnum.h"
#include "OrvHolders.h"
#include "tests/support/EventRecords.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace enumtest {

struct ArgumentShape {
    ArgumentShape(LONG k = ElogNoParamType) : kind(k) {}

    LONG kind;  // its bits: records may carry kinds outside the enumeration
    float real = 0;
    LONG integer = 0;
    std::wstring text;  // may hold NULs; the BSTR gets its whole length
    bool nullText = false;

    static ArgumentShape Float(float v) {
        ArgumentShape a(ElogFloat);
        a.real = v;
        return a;
    }
    static ArgumentShape Long(LONG v) {
        ArgumentShape a(ElogLong);
        a.integer = v;
        return a;
    }
    static ArgumentShape Str(std::wstring t) {
        ArgumentShape a(ElogStr);
        a.text = std::move(t);
        return a;
    }
    static ArgumentShape NullStr() {
        ArgumentShape a(ElogStr);
        a.nullText = true;
        return a;
    }
    // An argument of a kind without a value; the union holds raw bits.
    static ArgumentShape Other(LONG kind, LONG rawBits) {
        ArgumentShape a(kind);
        a.integer = rawBits;
        return a;
    }

    bool operator==(const ArgumentShape& o) const;
};

struct RecordShape {
    RecordShape(ULONG seq = 0, OrvElogType t = ElogWarning, ULONG i = 0, ULONG n = 0,
               FILETIME time = {0, 0})
        : sequenceNumber(seq), type(t), id(i), number(n), eventTime(time) {}

    ULONG sequenceNumber;
    OrvElogType type;
    ULONG id;
    ULONG number;
    FILETIME eventTime;
    std::vector<ArgumentShape> arguments;
    bool hasArgumentBlock = true;

    bool operator==(const RecordShape& o) const;
};

void PrintTo(const ArgumentShape& a, std::ostream* os);
void PrintTo(const RecordShape& r, std::ostream* os);

// n records with sequence numbers first, first+1, ..., each with a few
// arguments of every kind, so that any mix-up of records or copies shows.
std::vector<RecordShape> NumberedRecords(std::size_t n, ULONG first = 100);

// The values of one record as read through its fields.
RecordShape ShapeOf(const OrvElogMsg& record);

// Frees what a caller owns of a record handed out by RemNext, as a client
// must: string arguments, then the argument block.
using orvtest::FreeRecordCopy;

// A block of records from OrvAllocateRecords, filled like the reply
// unpacking fills one. It destroys and frees them unless they were handed
// over with Release().
class RecordBlock {
public:
    explicit RecordBlock(const std::vector<RecordShape>& shapes);
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock();

    OrvElogMsg* First() const { return first_; }
    OrvElogMsg* End() const { return first_ + count_; }
    std::size_t Count() const { return count_; }
    OrvElogMsg* Release();

private:
    OrvElogMsg* first_ = nullptr;
    std::size_t count_ = 0;
};

// A new enumerator through the creation path of the reply unpacking, with
// one reference for the caller. Mode 2 takes the block over (the block is
// released); any other mode leaves it with the caller.
OrvComPtr<IEnumEvents> MakeEnumerator(RecordBlock& block, ULONG mode, IUnknown* keeper = nullptr);
// Created, never initialised.
OrvComPtr<IEnumEvents> MakeUninitialised();

// RemNext(1) until nothing comes; every copy is read and freed.
std::vector<RecordShape> DrainAll(IEnumEvents* enumerator);
// The sequence numbers of what DrainAll reads.
std::vector<ULONG> DrainSequenceNumbers(IEnumEvents* enumerator);

// The records of an enumerator in place.
struct InPlace {
    HRESULT hr;
    ULONG count;
    OrvElogMsg* first;
};
InPlace ElemsOf(IEnumEvents* enumerator);

// A caller's buffer whose records hold garbage that must be overwritten,
// never read or freed.
std::vector<OrvElogMsg> GarbageBuffer(std::size_t n);

// The module object: the server module has one, a test executable makes its
// own when nothing else did, before any test runs.
CAtlModule& TestModule();

}  // namespace enumtest
