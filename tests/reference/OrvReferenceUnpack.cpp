// The straightforward reply walk (see OrvReferenceParser.h): the header read
// as the format "-NoMess,All %lu,%d" reads it, then every character after
// the header's tab appended to the record buffer one at a time, a tab ending
// each record text.
#include "tests/reference/OrvReferenceParser.h"

#include "enum/OrvElogRecords.h"
#include "eventlog/OrvRecordBatch.h"
#include "eventlog/OrvWideText.h"

namespace orv::reference {

namespace {

constexpr std::size_t kRecordTextCapacity = 3000;  // characters with the terminator

}  // namespace

ReplyRecords::~ReplyRecords() {
    for (OrvElogMsg& record : records) OrvDestroyRecord(record);
}

ReplyOutcome UnpackReply(BSTR reply, ReplyRecords* out) {
    const OLECHAR* text = reply ? reply : L"";
    ULONG count = 0;
    LONG last = 0;
    const OLECHAR* header = orv::MatchFormatLiteral(text, L"-NoMess,All ");
    header = orv::ScanUnsignedLongField(header, &count);
    header = orv::MatchFormatLiteral(header, L",");
    if (!orv::ScanLongField(header, &last)) return ReplyOutcome::HeaderUnread;

    // Every record text ends with a tab, so a count beyond the text's length
    // is refused before anything is allocated.
    if (count > SysStringLen(reply)) return ReplyOutcome::Mismatch;
    if (!OrvRecordBatch::Representable(static_cast<unsigned long long>(count) + 1)) {
        return ReplyOutcome::NoRoom;
    }

    out->records.reserve(static_cast<std::size_t>(count) + 1);
    const OLECHAR* p = text;
    while (*p && *p != L'\t') ++p;
    if (*p) ++p;
    OLECHAR recordText[kRecordTextCapacity];
    std::size_t length = 0;
    for (; *p; ++p) {
        if (*p == L'\t') {
            recordText[length] = 0;
            OrvElogMsg record = {};
            ParseElogMsg(&record, recordText);
            out->records.push_back(record);
            length = 0;
            if (out->records.size() > count) return ReplyOutcome::Mismatch;
            continue;
        }
        if (length + 1 >= kRecordTextCapacity) return ReplyOutcome::BufferTooSmall;
        recordText[length++] = *p;
    }
    if (out->records.size() != count) return ReplyOutcome::Mismatch;
    out->count = count;
    out->last = last;
    return ReplyOutcome::Unpacked;
}

}  // namespace orv::reference
