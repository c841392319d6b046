// The bound event log as the commands see it. The real one talks to the
// OrvEventLog component (OrvlogComSource); the unit tests put a scripted
// log in its place, so that list and follow can be driven through every
// interleaving of reads and notifications.
#pragma once

#include "tools/orvlog/OrvlogEvent.h"
#include "tools/orvlog/OrvlogWakeup.h"

#include <memory>
#include <string>
#include <vector>

namespace orvlog {

// What went wrong in the last failed call: the operation that failed, its
// HRESULT and the error text that came with it; the outside connection
// component's own words when the component's text leaves them out; and
// what the user can do about it.
struct Failure {
    Failure() = default;
    Failure(std::string failedOperation, HRESULT result, std::wstring errorText,
            std::wstring componentReason = {}, std::string whatToDo = {})
        : operation(std::move(failedOperation)),
          hr(result),
          text(std::move(errorText)),
          reason(std::move(componentReason)),
          advice(std::move(whatToDo)) {}

    std::string operation;
    HRESULT hr = S_OK;
    std::wstring text;
    std::wstring reason;
    std::string advice;
};

// "orvlog: GetNumberOfEvents failed with 0x80004005: <text> (at <where>)"
std::string FailureMessage(const Failure& failure);
// The same without "orvlog: ", for a message that says what failed first.
std::string FailureText(const Failure& failure);

// A component error text taken apart: what went wrong, and where the
// component found it ("OrvEventLogImpl.cpp[<line>]", several separated by
// "; " when a failure passed through more than one check; empty when it
// says not).
struct ErrorText {
    std::string message;
    std::string location;
};
ErrorText SplitLocation(const std::string& text);

class EventSource {
public:
    virtual ~EventSource() = default;

    virtual HRESULT CountEvents(LONG* count) = 0;
    virtual HRESULT BufferSize(LONG* size) = 0;
    virtual HRESULT Clear(bool allLogs) = 0;
    // One batch, as GetEnumEvents2 reads it: params->mark and
    // params->noOfElts go out, and come back with bLast updated as the
    // component updates them. *events becomes the batch (what it held before
    // is replaced; on a failure it holds what was read of the batch).
    virtual HRESULT ReadBatch(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                              std::vector<LogEvent>* events) = 0;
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

}  // namespace orvlog
