/*
 * Plays an event log in memory for tests: it holds a bounded queue of numbered events, notes the
 * calls made to it as text in calls, and fails or answers as its public fields dictate. A batch
 * takes two steps. SendBatchRequest works out the answer at once through ReadBatch and parks it in
 * requested_, from where ReceiveBatch hands it over a single time or AbandonBatchRequest drops it.
 * Failures pass through Fail, which keeps the latest one in failure_.
 */
#include "ScriptedLog.h"

namespace orvlogtest {

using orvlog::LogEvent;

namespace {

constexpr ULONG kCookie = 7;
constexpr unsigned long long kUnitsPerSecond = 10000000ull;
// A FILETIME counts units of 100 ns from 1601, so Unix seconds need this offset before they are
// scaled.
constexpr unsigned long long kSecondsFrom1601To1970 = 11644473600ull;

}  // namespace

orvlog::Failure ControllerFailure(const char* operation) {
    return orvlog::Failure{operation, static_cast<HRESULT>(0x80040999), L"controller says no"};
}

// The result depends on the arguments alone, so a test can build the event it expects. Event 5
// gets number 10005 and a time five seconds into 1970.
LogEvent EventNumbered(ULONG sequenceNumber, OrvElogType type) {
    LogEvent event;
    event.type = type;
    event.sequenceNumber = sequenceNumber;
    event.domain = 1;
    event.number = 10000 + event.sequenceNumber;
    const unsigned long long units =
        (kSecondsFrom1601To1970 + event.sequenceNumber) * kUnitsPerSecond;
    event.time.dwLowDateTime = static_cast<DWORD>(units);
    event.time.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return event;
}

ULONG ScriptedLog::Post(OrvElogType type) {
    const LogEvent event = EventNumbered(next_++, type);
    // The oldest event makes room first. With a capacity of 3 and events 1 to 3 held, posting 4
    // leaves 2 to 4.
    if (events_.size() >= capacity_) events_.pop_front();
    events_.push_back(event);
    return event.sequenceNumber;
}

void ScriptedLog::PostMany(ULONG count) {
    static const OrvElogType kTypes[] = {ElogError, ElogWarning, ElogStateChange};
    // The type follows the sequence number, not i, so the cycle carries on across calls. Event 4
    // is a warning, as 4 % 3 is 1.
    for (ULONG i = 0; i < count; ++i) Post(kTypes[next_ % 3]);
}

// next_ stays as it is, so numbering continues after a clear.
void ScriptedLog::ClearEvents() { events_.clear(); }

HRESULT ScriptedLog::Fail(const orvlog::Failure& failure) {
    failure_ = failure;
    return failure.hr;
}

HRESULT ScriptedLog::CountEvents(LONG* count) {
    calls.push_back("count");
    *count = reportedCount.value_or(static_cast<LONG>(events_.size()));
    return S_OK;
}

HRESULT ScriptedLog::BufferSize(LONG* size) {
    calls.push_back("size");
    *size = reportedSize.value_or(static_cast<LONG>(capacity_));
    return S_OK;
}

HRESULT ScriptedLog::Clear(bool allLogs) {
    calls.push_back(allLogs ? "clear all" : "clear");
    events_.clear();
    return S_OK;
}

void ScriptedLog::SendBatchRequest(OrvEventLogRetrievalMode mode,
                                   const OrvRetrievalParams& params) {
    // A request still pending is dropped first, which puts "abandon" in calls ahead of the new
    // read.
    AbandonBatchRequest();
    Requested& requested = requested_.emplace();
    requested.params = params;
    // Read at sending time, on a copy of the parameters: events posted before ReceiveBatch are not
    // in this answer, and the caller's mark has not moved yet.
    requested.hr = ReadBatch(mode, &requested.params, &requested.events);
    // Copied because another failing call may overwrite failure_ before the answer is received.
    if (FAILED(requested.hr)) requested.failure = failure_;
}

HRESULT ScriptedLog::ReceiveBatch(OrvRetrievalParams* params, orvlog::EventBatch* batch) {
    batch->Reset();
    if (!requested_) return Fail(orvlog::Failure{"GetEnumEvents2", E_UNEXPECTED, L"not asked"});
    Requested requested = std::move(*requested_);
    // Moving the value out leaves the optional engaged; without this reset a second receive would
    // not fail as "not asked".
    requested_.reset();
    if (FAILED(requested.hr)) return Fail(requested.failure);
    *params = requested.params;
    batch->Copies() = std::move(requested.events);
    batch->ViewCopies(batch->Copies().size());
    return S_OK;
}

void ScriptedLog::AbandonBatchRequest() {
    if (!requested_) return;
    requested_.reset();
    calls.push_back("abandon");
}

HRESULT ScriptedLog::ReadBatch(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                               std::vector<LogEvent>* events) {
    // Reads are numbered from 0, failed ones included, and the scripts refer to these numbers. A
    // failing read wins over a scripted answer, and that over the events held.
    const int read = reads_++;
    calls.push_back(std::string("read ") + (mode == EventLogRetrievalMode_FIFO ? "FIFO " : "LIFO ") +
                    std::to_string(params->mark) + " " + std::to_string(params->noOfElts));
    // Runs before the scripts and events are looked at, so what it posts can be part of this very
    // answer.
    if (beforeRead) beforeRead(read);
    const auto failing = failingReads.find(read);
    if (failing != failingReads.end()) return Fail(failing->second);
    const Answer* answer = nullptr;
    if (const auto scripted = answers.find(read); scripted != answers.end()) {
        answer = &scripted->second;
    } else if (answerFrom && read >= answerFrom->first) {
        answer = &answerFrom->second;
    }
    if (answer) {
        events->clear();
        for (ULONG n : answer->sequenceNumbers) events->push_back(EventNumbered(n, ElogWarning));
        // An empty answer leaves the mark alone, so the next read starts from the same place.
        if (!events->empty()) params->mark = events->back().sequenceNumber;
        params->noOfElts = static_cast<LONG>(events->size());
        params->bLast = answer->last ? 1 : 0;
        return S_OK;
    }
    if (read == emptyUnfinishedRead) {
        events->clear();
        params->noOfElts = 0;
        params->bLast = 0;
        return S_OK;
    }

    // The candidates in delivery order.
    std::vector<const LogEvent*> candidates;
    // The mark itself is excluded. With events 1 to 4, FIFO from mark 2 gives 3 and 4, and LIFO
    // from mark 3 gives 2 and 1. In LIFO a mark of 0 means from the newest.
    if (mode == EventLogRetrievalMode_FIFO) {
        for (const LogEvent& e : events_) {
            if (e.sequenceNumber > params->mark) candidates.push_back(&e);
        }
    } else {
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (params->mark == 0 || it->sequenceNumber < params->mark) candidates.push_back(&*it);
        }
    }
    const std::size_t wanted =
        params->noOfElts < 0 ? static_cast<std::size_t>(optimalBatch) : params->noOfElts;
    events->clear();
    for (std::size_t i = 0; i < candidates.size() && i < wanted; ++i) {
        events->push_back(*candidates[i]);
    }
    if (!events->empty()) params->mark = events->back().sequenceNumber;
    params->noOfElts = static_cast<LONG>(events->size());
    // Last means that no candidate was left over. Two wanted of five gives 0; no candidates at all
    // gives 1.
    params->bLast = events->size() == candidates.size() ? 1 : 0;
    return S_OK;
}

HRESULT ScriptedLog::Subscribe(std::shared_ptr<orvlog::Wakeup> wakeup, ULONG* cookie) {
    calls.push_back("subscribe");
    if (failSubscribe) return Fail(*failSubscribe);
    subscriber = std::move(wakeup);
    *cookie = kCookie;
    return S_OK;
}

HRESULT ScriptedLog::Rebind() {
    calls.push_back("rebind");
    // The subscription is gone even if the rebind then fails, so a caller has to subscribe again.
    subscriber.reset();
    if (failingRebinds > 0) {
        --failingRebinds;
        return Fail(ControllerFailure("Init"));
    }
    return S_OK;
}

HRESULT ScriptedLog::Unsubscribe(ULONG cookie) {
    calls.push_back("unsubscribe " + std::to_string(cookie));
    // A failure keeps the subscriber. The cookie is only recorded, not compared with the one
    // handed out.
    if (failUnsubscribe) return Fail(*failUnsubscribe);
    subscriber.reset();
    return S_OK;
}

}  // namespace orvlogtest
