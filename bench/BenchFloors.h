// The floors of the hot paths: the work that the contract makes any
// implementation do, and nothing else, so that a benchmark's ratio to its
// floor says how much the implementation adds.
//
//  - Unpacking a reply: one pass over the reply, record by record, that
//    finds each record's tab and puts what the record needs right there into
//    the batch's two blocks, the record array (with a spare slot) and the
//    one block of all argument entries and strings (each string with its
//    length before it and a NUL behind it), both allocated first with the
//    sizes the layout knows; then the two frees that releasing the
//    enumerator makes. Where the strings are, is known beforehand (a flat
//    table): the floor parses nothing.
//  - For comparison, the same pass with a block of its own for every
//    argument array and every string (the BSTRs), as the records were kept
//    before one block held them: what the per-record allocations cost.
//  - Handing out copies (RemNext, and Clone without its array): per record
//    the copy's argument block (also for no arguments), its bytes, one BSTR
//    per string argument made with the length the source already has, and
//    the frees of all of it.
#pragma once

#include "OrvEventLog.h"

#include <cstddef>
#include <vector>

namespace orvbench {

// What the unpacking floor needs to know of a reply, flat: per record the
// number of arguments (0: no block) and its run of string spans in one
// table, in the order the strings stand in the reply.
struct ReplyLayout {
    struct StringSpan {
        std::size_t offset, length;  // in characters, within the reply
    };
    struct Record {
        ULONG noArgs = 0;
        bool hasBlock = false;
        ULONG strings = 0;  // its spans: the next ones in the table
    };
    std::size_t firstRecord = 0;  // where the first record text starts
    std::size_t arguments = 0;    // argument entries of all records
    std::size_t stringBytes = 0;  // all strings, each with its length and NUL
    std::vector<Record> records;
    std::vector<StringSpan> strings;
};

// The layout of a reply, read from the records that the component made of
// it (records[i] belongs to the i-th record text of reply).
ReplyLayout LayoutOf(BSTR reply, const OrvElogMsg* records, std::size_t count);

// One run of the unpacking floor; returns the number of tabs found (one per
// record).
std::size_t UnpackFloor(BSTR reply, const ReplyLayout& layout);

// The same with a block for every argument array and string.
std::size_t UnpackBlockwise(BSTR reply, const ReplyLayout& layout);

// One run of the copy floor over records: each copy made into out, then
// freed as the caller of RemNext frees it.
void CopyFloor(const OrvElogMsg* records, std::size_t count, OrvElogMsg* out);

// One run of the clone floor: a new array of count records, the copies made
// into it, then all of it destroyed and freed.
void CloneFloor(const OrvElogMsg* records, std::size_t count);

// One run of the in-place reading floor: every field and argument of every
// record read straight from the array; returns a sum of what was read.
unsigned long long ReadFloor(const OrvElogMsg* records, std::size_t count);

// One run of the count request's floor: the three request strings, the
// helper's reply text and its number read, all freed.
LONG CountRequestFloor();

// Frees what RemNext handed out, as a client must: each string argument,
// then the argument block.
void FreeCopies(OrvElogMsg* copies, std::size_t count);

}  // namespace orvbench
