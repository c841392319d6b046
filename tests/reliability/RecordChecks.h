// What every event record, enumerator and error text that the component
// hands out must satisfy, whatever input or fault produced it. Shared by the
// fuzz targets, the allocation-fault sweep and the stress test; no test
// framework here, so that a fuzz target can use it too.
#pragma once

#include "OrvEventLog.h"

#include <string>

namespace orvcheck {

// The limits of a record that the event parser produces.
constexpr ULONG kMaxArguments = 5;
constexpr UINT kMaxArgumentChars = 254;

// Empty when the record is whole: at most five arguments, an argument block
// whenever there are arguments, each argument of a known kind, each string
// argument a BSTR (never null: the parser makes an empty value an empty
// string, and a string lost to a failed allocation fails the call) of at
// most 254 characters without a quotation mark, tab or NUL, and a type the
// parser can give. Otherwise what is wrong.
std::wstring RecordFault(const OrvElogMsg& record);

// Empty when the two records hold the same values (string arguments
// compared by their text); otherwise the first difference.
std::wstring RecordDifference(const OrvElogMsg& a, const OrvElogMsg& b);

// Empty when the enumerator's records (read in place through
// IOrvEnumInternal) all pass RecordFault, there are expectedCount of them,
// and a full walk with RemNext, and another through a clone, hands out deep
// copies equal to them; every copy is freed. Otherwise what is wrong.
std::wstring EnumeratorFault(IEnumEvents* enumerator, ULONG expectedCount);

// Whether text is message followed by `suffixes` location suffixes of the
// accessor's implementation file: the first ":OrvEventLogImpl.cpp[<line>]; "
// when firstHasColon, every other one "OrvEventLogImpl.cpp[<line>]; ".
bool IsLocatedErrorText(const std::wstring& text, const std::wstring& message, int suffixes,
                        bool firstHasColon = true);

// Whether text is one whole error text of the accessor, whichever failure
// wrote it: one of the accessor's own messages with its location (and the
// location of the request that called the failing step), or a controller's
// or helper's text (the simulator's, or the accessor's stand-in for a
// missing one) with one location. A torn or doubled text fails.
bool IsWholeErrorText(const std::wstring& text);

// The accessor's error text, and whether it is null.
std::wstring ErrorTextOf(IUnknown* accessor, bool* isNull = nullptr);

// The BSTRs and task-memory blocks alive in the process (natively; 0 on
// Windows, where the real runtime allocates).
struct LiveBlocks {
    long bstrs = 0;
    long taskMemory = 0;
    static LiveBlocks Now();
    bool operator==(const LiveBlocks& o) const {
        return bstrs == o.bstrs && taskMemory == o.taskMemory;
    }
    bool operator!=(const LiveBlocks& o) const { return !(*this == o); }
};

// A printable form of wide text for failure messages.
std::string Printable(const std::wstring& text, std::size_t maxChars = 200);

}  // namespace orvcheck
