/*
 * Replays the allocations, copies and reads behind the benchmarked calls with the parsing and
 * interface work left out. LayoutOf prepares the unpacking side by turning finished records into a
 * flat table of string spans. UnpackFloor and UnpackBlockwise then walk the reply with that table,
 * and need the very reply it was made from, since the spans are offsets into it. CopyFloor and
 * CloneFloor share CopyRecord and FreeCopies. What a floor allocates it frees before returning, so
 * it can run again on the same input.
 */
#include "bench/BenchFloors.h"

#include "enum/OrvElementArray.h"
#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvElogRecords.h"
#include "eventlog/OrvWideText.h"
#include "OrvHolders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace orvbench {

namespace {

// A string in one block: its length in 32 bits, its characters and a NUL,
// to a multiple of 4 bytes.
std::size_t StoredStringBytes(std::size_t chars) {
    // Adding 3 before the division rounds up, which keeps the next length field aligned. With
    // 2-byte characters, 3 characters need 4 + 8 = 12 bytes and stay at 12, while 4 need 14 and
    // take 16.
    return (sizeof(std::uint32_t) + (chars + 1) * sizeof(OLECHAR) + 3) / 4 * 4;
}

}  // namespace

ReplyLayout LayoutOf(BSTR reply, const OrvElogMsg* records, std::size_t count) {
    ReplyLayout layout;
    const std::wstring text(reply, SysStringLen(reply));
    std::size_t start = text.find(L'\t') + 1;  // the first record text
    layout.firstRecord = start;
    layout.records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = text.find(L'\t', start);
        const OrvElogMsg& r = records[i];
        ReplyLayout::Record record;
        record.noArgs = r.noArgs;
        // The pointer decides, not the count: a record without a block adds no entries to the
        // total, and the unpacking passes skip it.
        record.hasBlock = r.arguments != nullptr;
        if (record.hasBlock) layout.arguments += r.noArgs;
        // The values stand in the list in argument order, each in quotation
        // marks.
        std::size_t at = text.find(L"-params", start);
        for (ULONG a = 0; r.arguments && a < r.noArgs; ++a) {
            if (OrvArgumentKind(r.arguments[a]) != ElogStr) continue;
            const BSTR value = r.arguments[a].theArg.argStr;
            const std::wstring quoted = L"\"" + std::wstring(value, SysStringLen(value)) + L"\"";
            // Searching on from the previous match gives equal values their own spans. In the text
            // "a" "a" the first match is at 0 and its span at 1; at then moves to 2, so the second
            // match is at 4 and its span at 5.
            at = text.find(quoted, at);
            layout.strings.push_back({at + 1, SysStringLen(value)});
            layout.stringBytes += StoredStringBytes(SysStringLen(value));
            ++record.strings;
            at += quoted.size() - 1;  // the closing mark may open nothing else
        }
        layout.records.push_back(record);
        start = end + 1;
    }
    return layout;
}

std::size_t UnpackFloor(BSTR reply, const ReplyLayout& layout) {
    const std::size_t count = layout.records.size();
    OrvElogMsg* records = OrvAllocateRecords(count + 1);
    // The extra byte keeps the size above zero when the reply has neither arguments nor strings.
    auto* block = static_cast<unsigned char*>(
        CoTaskMemAlloc(layout.arguments * sizeof(OrvElogArgument) + layout.stringBytes + 1));
    auto* nextArguments = reinterpret_cast<OrvElogArgument*>(block);
    // The strings start behind the last entry, so their varying lengths cannot disturb the
    // alignment of the entries.
    unsigned char* nextString = block + layout.arguments * sizeof(OrvElogArgument);
    const OLECHAR* p = reply + layout.firstRecord;
    const OLECHAR* const end = reply + SysStringLen(reply);
    const ReplyLayout::StringSpan* span = layout.strings.data();
    std::size_t tabs = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const OLECHAR* tab = std::wmemchr(p, L'\t', static_cast<std::size_t>(end - p));
        // A missing tab ends the pass with a count below the number of records, which the
        // benchmark case takes as a failed step.
        if (!tab) break;
        ++tabs;
        p = tab + 1;
        const ReplyLayout::Record& r = layout.records[i];
        if (!r.hasBlock) continue;
        OrvElogArgument* arguments = nextArguments;
        nextArguments += r.noArgs;
        ULONG a = 0;
        // span is not reset between records: each record takes up the table where the one before
        // it stopped, so the strings counts must add up to the table's size.
        for (ULONG s = 0; s < r.strings; ++s, ++span) {
            const auto bytes = static_cast<std::uint32_t>(span->length * sizeof(OLECHAR));
            // The prefix counts bytes without the NUL, as a BSTR's does, and the entry points
            // behind it at the characters.
            std::memcpy(nextString, &bytes, sizeof bytes);
            auto* text = reinterpret_cast<OLECHAR*>(nextString + sizeof bytes);
            std::memcpy(text, reply + span->offset, bytes);
            text[span->length] = 0;
            nextString += StoredStringBytes(span->length);
            OrvSetArgumentKind(arguments[a], ElogStr);
            arguments[a++].theArg.argStr = text;
        }
        // Strings fill the first entries whatever their real positions, as the layout keeps only
        // their number. With noArgs 3 and strings 1, entry 0 is the string, and 1 and 2 are marked
        // as longs without a value.
        for (; a < r.noArgs; ++a) OrvSetArgumentKind(arguments[a], ElogLong);
        records[i].noArgs = r.noArgs;
        records[i].arguments = arguments;
    }
    // Makes the compiler treat the stores as seen, so it cannot drop them as dead before the
    // frees.
    benchmark::ClobberMemory();
    // Entries and strings go in this one free; destroying record by record would pass pointers
    // into the middle of the block to the allocators.
    CoTaskMemFree(block);
    OrvFreeRecords(records);
    return tabs;
}

std::size_t UnpackBlockwise(BSTR reply, const ReplyLayout& layout) {
    const std::size_t count = layout.records.size();
    OrvElogMsg* records = OrvAllocateRecords(count + 1);
    const OLECHAR* p = reply + layout.firstRecord;
    const OLECHAR* const end = reply + SysStringLen(reply);
    const ReplyLayout::StringSpan* span = layout.strings.data();
    std::size_t tabs = 0;
    // Record by record: its tab (the C library's fastest search for one wide
    // character), then what it needs.
    for (std::size_t i = 0; i < count; ++i) {
        const OLECHAR* tab = std::wmemchr(p, L'\t', static_cast<std::size_t>(end - p));
        if (!tab) break;
        ++tabs;
        p = tab + 1;
        const ReplyLayout::Record& r = layout.records[i];
        if (!r.hasBlock) continue;
        auto* arguments =
            static_cast<OrvElogArgument*>(CoTaskMemAlloc(r.noArgs * sizeof(OrvElogArgument)));
        ULONG a = 0;
        for (ULONG s = 0; s < r.strings; ++s, ++span) {
            OrvSetArgumentKind(arguments[a], ElogStr);
            arguments[a++].theArg.argStr =
                SysAllocStringLen(reply + span->offset, static_cast<UINT>(span->length));
        }
        for (; a < r.noArgs; ++a) OrvSetArgumentKind(arguments[a], ElogLong);
        records[i].noArgs = r.noArgs;
        records[i].arguments = arguments;
    }

    // What releasing the enumerator frees.
    for (std::size_t i = 0; i < count; ++i) OrvDestroyRecord(records[i]);
    // The array goes last because the loop reads each record's pointers from it.
    OrvFreeRecords(records);
    return tabs;
}

namespace {

// Each argument entry is read and written once, a string's with its new
// BSTR in it. Copying the whole block first and writing the string entries
// again after read and wrote them twice: more than a copy needs, and at
// 100,000 records RemNext came out at 0.92 to 0.97 of that floor.
void CopyRecord(const OrvElogMsg& from, OrvElogMsg& to) {
    auto* arguments =
        static_cast<OrvElogArgument*>(CoTaskMemAlloc(from.noArgs * sizeof(OrvElogArgument)));
    to = from;
    // The assignment above also copied the source's pointer; unless replaced, FreeCopies would
    // free the source's own block.
    to.arguments = arguments;
    for (ULONG a = 0; a < from.noArgs; ++a) {
        OrvElogArgument entry = from.arguments[a];
        if (OrvArgumentKind(entry) == ElogStr) {
            const BSTR source = entry.theArg.argStr;
            // Taking the stored length avoids a scan for the NUL and keeps characters behind an
            // embedded one.
            entry.theArg.argStr = SysAllocStringLen(source, SysStringLen(source));
        }
        arguments[a] = entry;
    }
}

}  // namespace

// The array itself stays with the caller, its pointers now stale, so it needs new copies before
// another call.
void FreeCopies(OrvElogMsg* copies, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        OrvElogMsg& r = copies[i];
        for (ULONG a = 0; a < r.noArgs; ++a) {
            if (OrvArgumentKind(r.arguments[a]) == ElogStr) {
                SysFreeString(r.arguments[a].theArg.argStr);
            }
        }
        CoTaskMemFree(r.arguments);
    }
}

void CopyFloor(const OrvElogMsg* records, std::size_t count, OrvElogMsg* out) {
    for (std::size_t i = 0; i < count; ++i) CopyRecord(records[i], out[i]);
    FreeCopies(out, count);
}

void CloneFloor(const OrvElogMsg* records, std::size_t count) {
    OrvElogMsg* copies = OrvAllocateElementArray<OrvElogMsg>(count);
    for (std::size_t i = 0; i < count; ++i) CopyRecord(records[i], copies[i]);
    FreeCopies(copies, count);
    OrvFreeElementArray(copies);
}

unsigned long long ReadFloor(const OrvElogMsg* records, std::size_t count) {
    unsigned long long sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const OrvElogMsg& r = records[i];
        // Signed values are added as ULONG, and sums may wrap; that does not matter, since the
        // result is only compared with another sum made the same way.
        sum += static_cast<ULONG>(r.type) + r.id + r.number + r.sequenceNumber +
               r.eventTime.dwLowDateTime + r.eventTime.dwHighDateTime;
        for (ULONG a = 0; r.arguments && a < r.noArgs; ++a) {
            const OrvElogArgument& argument = r.arguments[a];
            if (OrvArgumentKind(argument) == ElogStr) {
                // A string adds its length alone; its characters are not read.
                sum += SysStringLen(argument.theArg.argStr);
            } else {
                sum += static_cast<ULONG>(argument.theArg.argLong);
            }
        }
    }
    return sum;
}

LONG CountRequestFloor() {
    // The accessor's request strings; the bound URL exists already.
    OrvBstr verb = OrvBstr::Copy(L"GET");
    OrvBstr item = OrvBstr::Copy(L"NoOfEvents");
    OrvBstr args = OrvBstr::Copy(L"");
    // The helper's reply, and its number read.
    OrvBstr reply = OrvBstr::Copy(L"-NoOfEvents 42");
    // Starting from 0 lets a count that was never written fail the caller's comparison with 42.
    LONG count = 0;
    orv::ScanKeyedLong(reply.get(), L"-NoOfEvents", &count);
    return count;
}

}  // namespace orvbench
