// The bound event log as the commands see it. The real one talks to the
// OrvEventLog component (OrvlogComSource); the unit tests put a scripted
// log in its place, so that list and follow can be driven through every
// interleaving of reads and notifications.
#pragma once

#include "tools/orvlog/commands/OrvlogEventBatch.h"
#include "tools/orvlog/commands/OrvlogFailure.h"
#include "tools/orvlog/format/OrvlogEvent.h"
#include "tools/orvlog/system/OrvlogWakeup.h"

#include <memory>
#include <string>
#include <vector>

namespace orvlog {

class EventSource {
public:
    virtual ~EventSource() = default;

    virtual HRESULT CountEvents(LONG* count) = 0;
    virtual HRESULT BufferSize(LONG* size) = 0;
    virtual HRESULT Clear(bool allLogs) = 0;
    // One batch, as GetEnumEvents2 reads it: params->mark and
    // params->noOfElts go out, and come back with bLast updated as the
    // component updates them. *batch becomes the batch (what it held before
    // is let go of; on a failure it holds what was read of it). Where the
    // source can lend its records in place, nothing of them is copied.
    HRESULT ReadBatchInPlace(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                             EventBatch* batch) {
        SendBatchRequest(mode, *params);
        return ReceiveBatch(params, batch);
    }
    // The same read in two halves, so that a command can ask for the next
    // batch before it prints the one it holds, and the controller makes the
    // one while orvlog writes the other. SendBatchRequest sends the request
    // with params; a failure to send it is kept for ReceiveBatch, which
    // waits for the answer and then leaves params and *batch as
    // ReadBatchInPlace does. One request is out at a time: the batch before
    // must be done with when its successor is received. A request that is
    // not to be received is abandoned, and its answer dropped when it comes.
    virtual void SendBatchRequest(OrvEventLogRetrievalMode mode,
                                  const OrvRetrievalParams& params) = 0;
    virtual HRESULT ReceiveBatch(OrvRetrievalParams* params, EventBatch* batch) = 0;
    virtual void AbandonBatchRequest() = 0;
    // New events of the controller's logs call wakeup->Notify() until
    // Unsubscribe; the subscription keeps wakeup alive as long as it can be
    // called.
    virtual HRESULT Subscribe(std::shared_ptr<Wakeup> wakeup, ULONG* cookie) = 0;
    virtual HRESULT Unsubscribe(ULONG cookie) = 0;
    // Binds afresh, as if the log were opened again: for follow, after the
    // connection to the controller was lost. The subscriptions of the old
    // binding are gone.
    virtual HRESULT Rebind() = 0;

    // The failure of the last call that did not succeed.
    virtual const Failure& LastFailure() const = 0;
};

// Abandons, however a walk ends, a request that the walk sent ahead and then
// did not receive: a command that asks for the next batch before it writes
// the one it holds keeps one of these for the whole walk.
class AbandonUnreceivedRequest {
public:
    explicit AbandonUnreceivedRequest(EventSource& source) : source_(source) {}
    AbandonUnreceivedRequest(const AbandonUnreceivedRequest&) = delete;
    AbandonUnreceivedRequest& operator=(const AbandonUnreceivedRequest&) = delete;
    ~AbandonUnreceivedRequest() { source_.AbandonBatchRequest(); }

private:
    EventSource& source_;
};

}  // namespace orvlog
