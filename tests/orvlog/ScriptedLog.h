// An event log in memory in place of the component, for the unit tests of
// list and follow: it selects batches as a controller does (FIFO above the
// mark, LIFO below it or from the newest), numbers events one by one, drops
// the oldest when full, and lets a test act before any read (post events,
// notify the subscriber, fail the read) to produce every interleaving.
#pragma once

#include "tools/orvlog/commands/OrvlogEventSource.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace orvlogtest {

class ScriptedLog : public orvlog::EventSource {
public:
    explicit ScriptedLog(ULONG capacity = 1000) : capacity_(capacity) {}

    // Appends an event stamped with its own number (seconds since 1970).
    ULONG Post(OrvElogType type = ElogWarning);
    void PostMany(ULONG count);
    void ClearEvents();
    ULONG Oldest() const { return events_.empty() ? 0 : events_.front().sequenceNumber; }

    // Called with the number of the read (0 for the first) before it is
    // answered.
    std::function<void(int read)> beforeRead;
    // The batch that RetrieveOptimal (-1) gets.
    LONG optimalBatch = 4;
    // The read with this number answers no events without the last-batch
    // flag, as a confused controller might.
    int emptyUnfinishedRead = -1;
    // Makes the read with this number fail with failure.
    std::map<int, orvlog::Failure> failingReads;
    std::optional<orvlog::Failure> failSubscribe;
    std::optional<orvlog::Failure> failUnsubscribe;
    // Rebind fails this many times before it succeeds.
    int failingRebinds = 0;
    // A controller that numbers wrongly: the read with this number answers
    // events with exactly these sequence numbers, in this order, and sets
    // the mark to the last of them as the component does.
    struct Answer {
        std::vector<ULONG> sequenceNumbers;
        bool last = true;
    };
    std::map<int, Answer> answers;
    // Every read from this one on answers answerFrom->second.
    std::optional<std::pair<int, Answer>> answerFrom;
    // What the count and size requests answer instead of the truth.
    std::optional<LONG> reportedCount;
    std::optional<LONG> reportedSize;

    // What was asked, in order: "count", "size", "clear", "clear all",
    // "read FIFO 0 -1", "subscribe", "unsubscribe 7".
    std::vector<std::string> calls;
    std::shared_ptr<orvlog::Wakeup> subscriber;  // until unsubscribed

    HRESULT CountEvents(LONG* count) override;
    HRESULT BufferSize(LONG* size) override;
    HRESULT Clear(bool allLogs) override;
    // The batch is read when it is asked for, as a controller would make
    // it while the batch before is printed; it is handed over when
    // received. An abandoned request is "abandon" in calls.
    void SendBatchRequest(OrvEventLogRetrievalMode mode,
                          const OrvRetrievalParams& params) override;
    HRESULT ReceiveBatch(OrvRetrievalParams* params, orvlog::EventBatch* batch) override;
    void AbandonBatchRequest() override;
    HRESULT Subscribe(std::shared_ptr<orvlog::Wakeup> wakeup, ULONG* cookie) override;
    HRESULT Unsubscribe(ULONG cookie) override;
    // "rebind": the subscription of the old binding is gone.
    HRESULT Rebind() override;
    const orvlog::Failure& LastFailure() const override { return failure_; }

private:
    // The scripted batch, as copies that the batch views.
    HRESULT ReadBatch(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                      std::vector<orvlog::LogEvent>* events);
    HRESULT Fail(const orvlog::Failure& failure);

    ULONG capacity_;
    ULONG next_ = 1;
    std::deque<orvlog::LogEvent> events_;
    int reads_ = 0;
    struct Requested {
        HRESULT hr = S_OK;
        orvlog::Failure failure;
        OrvRetrievalParams params = {};
        std::vector<orvlog::LogEvent> events;
    };
    std::optional<Requested> requested_;
    orvlog::Failure failure_;
};

// The event that Post makes for this number: stamped with its own number
// (seconds since 1970), of domain 1 and number 10000 + sequenceNumber.
orvlog::LogEvent EventNumbered(ULONG sequenceNumber, OrvElogType type);

// A failure as the component would report it.
orvlog::Failure ControllerFailure(const char* operation);

}  // namespace orvlogtest
