/*
 * Holds the record texts of one log in a deque and ties position to sequence number through
 * oldest_: Post appends at the back, and whatever drops a record from the front advances oldest_
 * with it. Select only picks numbers and FormatReply turns them into text, so the log must not
 * change between the two calls.
 */
#include "simulator/OrvSimLog.h"

#include "simulator/OrvSimText.h"

namespace orvsim {

namespace {

constexpr ULONGLONG kSequenceEnd = 0x100000000ull;  // one past the last number

// Characters of the header "-NoMess,All <count>,<last>" and its tab.
std::size_t HeaderSize(std::size_t count) {
    // 15 is the 12 characters of "-NoMess,All ", the comma, the flag and the tab; a count of 120
    // adds 3 digits and gives 18.
    std::size_t digits = 1;
    for (std::size_t n = count; n >= 10; n /= 10) ++digits;
    return 15 + digits;
}

}  // namespace

EventLog::EventLog(ULONG capacity, ULONG firstSequence)
    : capacity_(capacity < 1 ? 1 : (capacity > kMaxCapacity ? kMaxCapacity : capacity)),
      oldest_(firstSequence ? firstSequence : 1),
      next_(firstSequence ? firstSequence : 1) {}

HRESULT EventLog::Post(const Event& event, ULONG* sequenceNumber, std::wstring* why) {
    // Tested before anything is dropped, so a refused post leaves the log as it was.
    if (next_ >= kSequenceEnd) {
        if (why) *why = L"OrvControllerSim: the log has used up its sequence numbers";
        return E_FAIL;
    }
    const ULONG number = static_cast<ULONG>(next_);
    if (records_.size() >= capacity_) {
        records_.pop_front();
        ++oldest_;
    }
    if (records_.empty()) oldest_ = number;
    records_.push_back(FormatRecord(event, number));
    ++next_;
    if (sequenceNumber) *sequenceNumber = number;
    return S_OK;
}

void EventLog::Clear() {
    records_.clear();
    oldest_ = static_cast<ULONG>(next_);
}

HRESULT EventLog::SetCapacity(ULONG capacity, std::wstring* why) {
    if (capacity < 1 || capacity > kMaxCapacity) {
        if (why) {
            *why = L"OrvControllerSim: capacity " + Decimal(capacity) +
                   L" is outside 1 .. " + Decimal(kMaxCapacity);
        }
        return E_INVALIDARG;
    }
    capacity_ = capacity;
    while (records_.size() > capacity_) {
        records_.pop_front();
        ++oldest_;
    }
    return S_OK;
}

const std::wstring& EventLog::Record(ULONG sequenceNumber) const {
    // No range check: with oldest_ 10, number 12 is index 2, and a number not held would index
    // outside the deque.
    return records_[sequenceNumber - oldest_];
}

Batch EventLog::Select(ULONG mark, LONG maxCount, OrvEventLogRetrievalMode mode) const {
    Batch batch;
    if (records_.empty()) {
        batch.last = true;
        return batch;
    }
    const ULONG newest = oldest_ + Count() - 1;
    // The candidates form one run of consecutive numbers, walked from first
    // by step; remaining counts them.
    ULONG first = 0;
    ULONGLONG remaining = 0;
    int step = 1;
    if (mode == EventLogRetrievalMode_LIFO) {
        step = -1;
        // With 10 to 20 held, mark 15 starts at 14 and leaves 5 candidates; mark 0 or 30 starts at
        // 20 and leaves 11; mark 10 leaves none.
        const ULONG start = (mark == 0 || mark > newest) ? newest : mark - 1;
        if (mark != 0 && mark <= oldest_) {
            remaining = 0;
        } else {
            first = start;
            remaining = ULONGLONG(start) - oldest_ + 1;
        }
    } else {
        // With 10 to 20 held, mark 3 starts at 10 and mark 15 at 16. For mark 4294967295 the sum
        // wraps to 0, but the test against newest then discards it.
        const ULONG start = mark < oldest_ ? oldest_ : mark + 1;
        if (mark >= newest) {
            remaining = 0;
        } else {
            first = start;
            remaining = ULONGLONG(newest) - start + 1;
        }
    }

    const std::size_t limit = maxCount < 0 ? kOptimalReplyChars : kMaxReplyChars;
    const ULONGLONG wanted = maxCount < 0 ? remaining : ULONGLONG(maxCount);
    std::size_t recordsSize = 0;  // the records so far, with their tabs
    ULONG number = first;
    while (batch.sequenceNumbers.size() < wanted && batch.sequenceNumbers.size() < remaining) {
        const std::size_t recordSize = Record(number).size() + 1;
        const std::size_t replySize =
            HeaderSize(batch.sequenceNumbers.size() + 1) + recordsSize + recordSize;
        // The first record goes in whatever its size; an empty batch would leave the client's mark
        // where it was and its walk stuck.
        if (!batch.sequenceNumbers.empty() && replySize > limit) break;
        recordsSize += recordSize;
        batch.sequenceNumbers.push_back(number);
        number += static_cast<ULONG>(step);  // wraps as the sequence numbers do
    }
    // A maxCount of 0 gives an empty batch, which is the last one only when there were no
    // candidates.
    batch.last = batch.sequenceNumbers.size() == remaining;
    return batch;
}

std::wstring ReplyHeader(std::size_t count, bool last) {
    return L"-NoMess,All " + Decimal(static_cast<ULONG>(count)) + L"," + (last ? L"1" : L"0") +
           L"\t";
}

std::wstring EventLog::FormatReply(const Batch& batch) const {
    std::size_t size = HeaderSize(batch.sequenceNumbers.size());
    for (ULONG number : batch.sequenceNumbers) size += Record(number).size() + 1;
    std::wstring reply;
    reply.reserve(size);
    reply += ReplyHeader(batch.sequenceNumbers.size(), batch.last);
    for (ULONG number : batch.sequenceNumbers) {
        reply += Record(number);
        reply += L'\t';
    }
    return reply;
}

}  // namespace orvsim
