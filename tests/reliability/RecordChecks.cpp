/*
 * Turns rules about records, enumerators and error texts into checks that report a fault as text,
 * with an empty string meaning a pass. EnumeratorFault is the deepest path: it reads the records
 * in place, puts each through RecordFault, then uses them as the reference for copies from RemNext
 * and from a clone. RecordDifference compares values while SharesBlocks compares pointers, so a
 * copy must be equal and yet own its memory. IsWholeErrorText builds on IsLocatedErrorText to
 * accept only known message shapes.
 */
#include "tests/reliability/RecordChecks.h"

#include "enum/OrvElogArgumentKind.h"
#include "OrvHolders.h"
#include "platform/OrvAllocationFaults.h"

#include <cstring>
#include <vector>

namespace orvcheck {

namespace {

std::wstring Number(unsigned long long n) { return std::to_wstring(n); }

// Frees what RemNext handed out, as a client must.
void FreeCopies(std::vector<OrvElogMsg>& copies, ULONG count) {
    // Strings go first because their pointers live in the argument block. Clearing the pointer and
    // count afterwards lets the same slot be passed to RemNext again, and makes a second call
    // harmless.
    for (ULONG i = 0; i < count; ++i) {
        OrvElogMsg& r = copies[i];
        for (ULONG a = 0; r.arguments && a < r.noArgs; ++a) {
            if (OrvArgumentKind(r.arguments[a]) == ElogStr) SysFreeString(r.arguments[a].theArg.argStr);
        }
        CoTaskMemFree(r.arguments);
        r.arguments = nullptr;
        r.noArgs = 0;
    }
}

}  // namespace

std::wstring RecordDifference(const OrvElogMsg& copy, const OrvElogMsg& original) {
    // The counts are compared here, before the loop, so one index serves both argument blocks.
    if (copy.type != original.type || copy.id != original.id || copy.number != original.number ||
        copy.sequenceNumber != original.sequenceNumber ||
        copy.eventTime.dwLowDateTime != original.eventTime.dwLowDateTime ||
        copy.eventTime.dwHighDateTime != original.eventTime.dwHighDateTime ||
        copy.noArgs != original.noArgs) {
        return L"a copy's fields differ from the record's";
    }
    if (copy.noArgs > 0 && !copy.arguments) return L"a copy has arguments but no block";
    for (ULONG a = 0; a < copy.noArgs; ++a) {
        const OrvElogArgument& c = copy.arguments[a];
        const OrvElogArgument& o = original.arguments[a];
        if (OrvArgumentKind(c) != OrvArgumentKind(o)) return L"a copy's argument kind differs";
        if (OrvArgumentKind(c) == ElogStr) {
            // SysStringLen gives 0 for a null BSTR, so null and empty strings compare equal here.
            // The length comes from the BSTR's prefix, so characters after an embedded NUL are
            // compared too.
            const UINT n = SysStringLen(c.theArg.argStr);
            if (n != SysStringLen(o.theArg.argStr) ||
                (n && std::memcmp(c.theArg.argStr, o.theArg.argStr, n * sizeof(OLECHAR)) != 0)) {
                return L"a copy's string argument differs";
            }
        } else if (std::memcmp(&c.theArg, &o.theArg, sizeof(LONG)) != 0) {
            // Numbers are compared by their bits, so a float NaN equals its exact copy, while 0.0
            // and -0.0 differ.
            return L"a copy's number argument differs";
        }
    }
    return L"";
}

namespace {

// Whether a deep copy shares any block with its original.
bool SharesBlocks(const OrvElogMsg& copy, const OrvElogMsg& original) {
    // Without arguments both block pointers may be null, and equal null pointers must not count as
    // sharing.
    if (copy.noArgs == 0) return false;
    if (copy.arguments == original.arguments) return true;
    for (ULONG a = 0; a < copy.noArgs; ++a) {
        if (OrvArgumentKind(copy.arguments[a]) == ElogStr && copy.arguments[a].theArg.argStr &&
            copy.arguments[a].theArg.argStr == original.arguments[a].theArg.argStr) {
            return true;
        }
    }
    return false;
}

// Walks e from its position to the end one record at a time, comparing each
// copy with records[from...].
std::wstring WalkFault(IEnumEvents* e, const OrvElogMsg* records, ULONG from, ULONG count) {
    // One slot serves the whole walk, since FreeCopies empties it after every record.
    std::vector<OrvElogMsg> copies(1);
    for (ULONG i = from; i < count; ++i) {
        ULONG fetched = 0;
        const HRESULT hr = e->RemNext(1, copies.data(), &fetched);
        if (hr != S_OK || fetched != 1) return L"RemNext stopped early at record " + Number(i);
        std::wstring fault = RecordDifference(copies[0], records[i]);
        // SharesBlocks runs only after the values matched, because it indexes the original's
        // arguments by the copy's count.
        if (fault.empty() && SharesBlocks(copies[0], records[i])) fault = L"a copy shares a block";
        // Freed before the fault is returned, so that a mismatch does not also show up as leaked
        // blocks.
        FreeCopies(copies, 1);
        if (!fault.empty()) return fault + L" at record " + Number(i);
    }
    // Starts at a nonzero value so that a RemNext which leaves the count unwritten at the end is
    // noticed.
    ULONG fetched = 7;
    if (e->RemNext(1, copies.data(), &fetched) != S_FALSE || fetched != 0) {
        return L"RemNext goes on past the last record";
    }
    return L"";
}

}  // namespace

std::wstring RecordFault(const OrvElogMsg& r) {
    // Read as its bits: a value outside the enumeration must not be loaded
    // through the enumeration type.
    LONG type;
    std::memcpy(&type, &r.type, sizeof type);
    if (type != ElogStateChange && type != ElogWarning && type != ElogError && type != ElogNoType) {
        return L"type " + Number(static_cast<ULONG>(type)) + L" is no parsed type";
    }
    // The count and the block pointer are checked before the loop relies on them to index the
    // arguments.
    if (r.noArgs > kMaxArguments) return Number(r.noArgs) + L" arguments";
    if (r.noArgs > 0 && !r.arguments) return L"arguments counted but no block";
    for (ULONG a = 0; a < r.noArgs; ++a) {
        const OrvElogArgument& arg = r.arguments[a];
        const LONG kind = OrvArgumentKind(arg);
        if (kind != ElogFloat && kind != ElogLong && kind != ElogStr) {
            // The cast makes a negative kind print as a large unsigned number: -1 appears as
            // 4294967295.
            return L"argument " + Number(a) + L" has kind " + Number(static_cast<ULONG>(kind));
        }
        if (kind != ElogStr) continue;
        if (!arg.theArg.argStr) return L"argument " + Number(a) + L" is a null string";
        const UINT n = SysStringLen(arg.theArg.argStr);
        if (n > kMaxArgumentChars) return L"argument " + Number(a) + L" has " + Number(n) + L" characters";
        // Runs over the BSTR's stored length instead of stopping at a terminator, which is how an
        // embedded NUL is found.
        for (UINT i = 0; i < n; ++i) {
            const OLECHAR c = arg.theArg.argStr[i];
            if (c == L'"' || c == L'\t' || c == 0) {
                return L"argument " + Number(a) + L" holds a quotation mark, tab or NUL";
            }
        }
    }
    return L"";
}

std::wstring EnumeratorFault(IEnumEvents* enumerator, ULONG expectedCount) {
    if (!enumerator) return L"no enumerator";
    OrvComPtr<IOrvEnumInternal> internal;
    if (FAILED(enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) {
        return L"no IOrvEnumInternal";
    }
    ULONG count = 0;
    OrvElogMsg* records = nullptr;
    if (internal->GetElems(&count, &records) != S_OK) return L"GetElems failed";
    if (count != expectedCount) {
        return L"holds " + Number(count) + L" records, not " + Number(expectedCount);
    }
    if (count > 0 && !records) return L"records counted but none there";
    // Done before any walk, because RecordDifference reads the argument blocks of these records as
    // its reference.
    for (ULONG i = 0; i < count; ++i) {
        const std::wstring fault = RecordFault(records[i]);
        if (!fault.empty()) return L"record " + Number(i) + L": " + fault;
    }

    if (enumerator->Reset() != S_OK) return L"Reset failed";
    std::wstring fault = WalkFault(enumerator, records, 0, count);
    if (!fault.empty()) return fault;

    // A clone from the middle starts where its source stood and owns a deep
    // copy of every record.
    enumerator->Reset();
    // With 5 records, half is 2: the clone must hand out records 2, 3 and 4 and then stop. With 0
    // or 1 record, half is 0 and the clone starts at the beginning.
    const ULONG half = count / 2;
    if (half > 0 && enumerator->Skip(half) != S_OK) return L"Skip failed";
    OrvComPtr<IEnumEvents> clone;
    if (enumerator->Clone(clone.put()) != S_OK || !clone) return L"Clone failed";
    OrvComPtr<IOrvEnumInternal> cloneInternal;
    if (FAILED(clone->QueryInterface(IID_IOrvEnumInternal, cloneInternal.put_void()))) {
        return L"the clone has no IOrvEnumInternal";
    }
    ULONG cloneCount = 0;
    OrvElogMsg* cloneRecords = nullptr;
    cloneInternal->GetElems(&cloneCount, &cloneRecords);
    if (cloneCount != count) return L"the clone holds another number of records";
    if (count > 0 && cloneRecords == records) return L"the clone shares the records";
    // Reads the clone's records in place, so those before its position, which the walk below never
    // reaches, are compared as well.
    for (ULONG i = 0; i < count; ++i) {
        fault = RecordDifference(cloneRecords[i], records[i]);
        if (fault.empty() && SharesBlocks(cloneRecords[i], records[i])) fault = L"shares a block";
        if (!fault.empty()) return L"clone record " + Number(i) + L": " + fault;
    }
    fault = WalkFault(clone.get(), records, half, count);
    if (!fault.empty()) return L"clone: " + fault;
    // A passing enumerator is left at its first record; after a fault its position is wherever the
    // check stopped.
    enumerator->Reset();
    return L"";
}

// Moves one index through the text, advancing only over what has matched, so it never passes the
// end and compare cannot throw. With message "M" and two suffixes, "M:OrvEventLogImpl.cpp[12];
// OrvEventLogImpl.cpp[34]; " passes; only the first suffix takes the colon.
bool IsLocatedErrorText(const std::wstring& t, const std::wstring& message, int suffixes,
                        bool firstHasColon) {
    if (t.compare(0, message.size(), message) != 0) return false;
    std::size_t at = message.size();
    static const std::wstring kFile = L"OrvEventLogImpl.cpp[";
    for (int s = 0; s < suffixes; ++s) {
        if (s == 0 && firstHasColon) {
            if (at >= t.size() || t[at] != L':') return false;
            ++at;
        }
        if (t.compare(at, kFile.size(), kFile) != 0) return false;
        at += kFile.size();
        std::size_t digits = 0;
        // Any line number will do, but at least one digit is required.
        while (at < t.size() && t[at] >= L'0' && t[at] <= L'9') {
            ++at;
            ++digits;
        }
        if (digits == 0 || t.compare(at, 3, L"]; ") != 0) return false;
        at += 3;
    }
    // Anything left after the last suffix, such as a second message, makes the text fail.
    return at == t.size();
}

bool IsWholeErrorText(const std::wstring& text) {
    // Matching is exact, including spaces and spelling, so a change to one of the accessor's
    // messages must be repeated here.
    static const wchar_t* const kMessages[] = {
        L"",
        L"OrvEventLog::Init - Bad Url",
        L"OrvEventLog::Init - Can't reinit to different controller",
        L"OrvEventLog::Init - Out of memory",
        L" COrvEventLog::Init - Failed connect to controller",
        L"GetNumberOfEvents. Use of helper before initialized",
        L"GetLogBufferSize. Use of helper before initialized",
        L"ClearLog. Use of helper before initialized",
        L"ClearAllLogs. Use of helper before initialized",
        L"GetEnumEvents. Use of helper before initialized",
        L"GetEnumEvents - Only the RetrieveOptimal retrieval mode is supported.",
        L"Subscribe. Object used uninitialized",
        L"Unsubscribe. Object used uninitialized",
        L"Subscribe. Wrong event-callback riid",
        L"UnpackNumberOfEvents - VARIANT does not contain a complete BSTR",
        L"UnpackSequenceNumber. Invalid format",
        L"UnpackEnumEvents - VARIANT does not contain BSTR",
        L"UnpackEnumEvents - Mismatch in number of elements",
        L"UnpackEnumEvents - Buffer to small",
        L"UnpackEnumEvents. Could not create enumerator",
        L"UnpackEnumEvents. Could not initialize enumerator",
        L"UnpackEnumEvents. Could not QI enumerator",
    };
    for (const wchar_t* message : kMessages) {
        if (IsLocatedErrorText(text, message, 1) || IsLocatedErrorText(text, message, 2)) return true;
    }
    // A controller's or helper's own text, then one location without a
    // colon; the text itself carries no location of ours.
    static const std::wstring kFile = L"OrvEventLogImpl.cpp[";
    // The first and the last occurrence must be the same one, so a text with two locations is
    // refused here.
    const std::size_t at = text.rfind(kFile);
    if (at == std::wstring::npos || text.find(kFile) != at) return false;
    const std::wstring head = text.substr(0, at);
    // The head trivially matches itself, so this really tests the tail: one complete location and
    // nothing behind it.
    if (!IsLocatedErrorText(text, head, 1, false)) return false;
    // 16 is the length of "OrvControllerSim"; whatever follows that prefix in the head is
    // accepted.
    return head.empty() || head == L"Controller error, no errinfo available; " ||
           head.compare(0, 16, L"OrvControllerSim") == 0;
}

std::wstring ErrorTextOf(IUnknown* accessor, bool* isNull) {
    // Set first so that both early returns report null. The flag is what tells a null text from an
    // empty one, as both come back as an empty string.
    if (isNull) *isNull = true;
    OrvComPtr<IOrvHelperBase> base;
    if (FAILED(accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()))) return L"";
    OrvBstr text;
    base->GetLastErrorInfo(text.put());
    if (!text) return L"";
    if (isNull) *isNull = false;
    // Built from pointer and length, so an embedded NUL stays visible to the checks instead of
    // cutting the text short.
    return std::wstring(text.get(), text.Length());
}

LiveBlocks LiveBlocks::Now() {
    // The two counters are read one after the other, not as a single snapshot. While other threads
    // still allocate or free, a comparison can differ for a moment, so callers should poll until
    // it settles.
    LiveBlocks now;
    now.bstrs = orv::platform::LiveBstrs();
    now.taskMemory = orv::platform::LiveTaskMemoryBlocks();
    return now;
}

// The limit counts input characters, so the result can be longer: with a limit of 3, a, tab, b, c
// gives a, a backslash, t, b and then three dots. Line breaks and characters outside printable
// ASCII become question marks.
std::string Printable(const std::wstring& text, std::size_t maxChars) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxChars; ++i) {
        const wchar_t c = text[i];
        if (c == L'\t') {
            out += "\\t";
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += '?';
        }
    }
    if (text.size() > maxChars) out += "...";
    return out;
}

}  // namespace orvcheck
