// One event log of a simulated controller: a ring buffer of record texts.
//
// Sequence numbers grow by one per event posted, starting at 1, and keep
// growing when old events drop out of the full buffer or the log is
// cleared, so a number never names two events. The events held are always
// the consecutive numbers Oldest() .. NextSequence() - 1.
#pragma once

#include "simulator/OrvSimEvent.h"

#include <deque>
#include <string>
#include <vector>

namespace orvsim {

constexpr ULONG kDefaultCapacity = 1000;
constexpr ULONG kMaxCapacity = 1000000;

// Reply sizes of one "Log" answer, in characters, header and tabs included.
// RetrieveOptimal (-1) fills a reply up to kOptimalReplyChars; an explicit
// count is served up to kMaxReplyChars. Either way at least one event is
// delivered when one is there, and the last-batch flag tells the truth
// about what is left.
constexpr std::size_t kOptimalReplyChars = 32768;
constexpr std::size_t kMaxReplyChars = 4194304;

// Which events one "Log" request gets.
struct Batch {
    std::vector<ULONG> sequenceNumbers;  // in delivery order
    bool last = false;  // nothing further exists in the batch's direction
};

class EventLog {
public:
    explicit EventLog(ULONG capacity = kDefaultCapacity, ULONG firstSequence = 1);

    // Appends a checked event (CheckEvent) and returns its sequence number;
    // the oldest event drops out when the buffer is full. Fails with E_FAIL
    // once the sequence numbers are used up (after 4294967295).
    HRESULT Post(const Event& event, ULONG* sequenceNumber, std::wstring* why);
    // Empties the log; the next event still gets the next number.
    void Clear();
    // 1 .. kMaxCapacity; when the log holds more, the oldest drop out.
    HRESULT SetCapacity(ULONG capacity, std::wstring* why);

    ULONG Count() const { return static_cast<ULONG>(records_.size()); }
    ULONG Capacity() const { return capacity_; }
    // Sequence number of the oldest event held; 0 when the log is empty.
    ULONG Oldest() const { return records_.empty() ? 0 : oldest_; }
    // Sequence number the next event will get (0 once they are used up).
    ULONG NextSequence() const { return static_cast<ULONG>(next_); }
    // Number of the newest event ever posted (0 if none), held or not.
    ULONG LastPosted() const { return static_cast<ULONG>(next_ - 1); }
    // The record text of a held event.
    const std::wstring& Record(ULONG sequenceNumber) const;

    // The retrieval rule. maxCount is -1 (RetrieveOptimal) or 0 or more.
    //  FIFO: the events with numbers above mark, oldest first. A mark older
    //        than the oldest event held continues at the oldest one.
    //  LIFO: mark 0 starts at the newest event; any other mark gives the
    //        events with numbers below it, newest first.
    // A client that sends back as mark the number of the last event
    // delivered walks the log exactly once in either direction.
    Batch Select(ULONG mark, LONG maxCount, OrvEventLogRetrievalMode mode) const;
    // The "Log" reply text of a batch: "-NoMess,All <count>,<last>", a tab,
    // and each record text followed by a tab.
    std::wstring FormatReply(const Batch& batch) const;

private:
    std::deque<std::wstring> records_;  // records_[i] has number oldest_ + i
    ULONG capacity_;
    ULONG oldest_;
    ULONGLONG next_;  // 64 bits, so that running out can be seen
};

// The header of a "Log" reply, tab included.
std::wstring ReplyHeader(std::size_t count, bool last);

}  // namespace orvsim
