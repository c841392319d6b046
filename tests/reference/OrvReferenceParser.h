// The straightforward event-record parser and reply walk: every key looked
// for from the first character of the record, every plain number read
// through the table of digit scripts, every float converted by strtod, and
// the reply copied into the record buffer one character at a time. This is
// how the component read records before it was made fast; the sameness
// tests and the differential fuzz target hold the component's parser to it.
// Nothing of it is linked into the component.
#pragma once

#include "OrvEventLog.h"

#include <cstddef>
#include <vector>

namespace orv::reference {

// The record text parser and its key finders, with the contracts of
// COrvEventLog's operations of the same names.
HRESULT ParseElogMsg(OrvElogMsg* pMsg, const OLECHAR* text);
HRESULT FindQuotedList(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                       std::size_t capacity);
HRESULT FindQuotedValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                        std::size_t capacity);
HRESULT FindPlainValue(const OLECHAR* text, const OLECHAR* key, OLECHAR* value,
                       std::size_t capacity);

// How a reply ends when UnpackEnumEvents walks it.
enum class ReplyOutcome {
    Unpacked,        // S_OK
    HeaderUnread,    // E_FAIL, empty message
    NoRoom,          // E_OUTOFMEMORY, empty message
    Mismatch,        // E_FAIL, "UnpackEnumEvents - Mismatch in number of elements"
    BufferTooSmall,  // E_FAIL, "UnpackEnumEvents - Buffer to small"
};

// The records a reply walk parsed, owned until destruction.
class ReplyRecords {
public:
    ReplyRecords() = default;
    ReplyRecords(const ReplyRecords&) = delete;
    ReplyRecords& operator=(const ReplyRecords&) = delete;
    ~ReplyRecords();

    std::vector<OrvElogMsg> records;
    ULONG count = 0;  // the header's count
    LONG last = 0;    // the header's last-batch flag
};

// The reply walk of UnpackEnumEvents on the BSTR reply (null: the empty
// text), parsing each record text with ParseElogMsg above. On Unpacked,
// out holds the header's numbers and one record per record text.
ReplyOutcome UnpackReply(BSTR reply, ReplyRecords* out);

}  // namespace orv::reference
