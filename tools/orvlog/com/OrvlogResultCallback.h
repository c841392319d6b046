// The receiver of one asynchronous request's answer. orvlog asks every
// request asynchronously, so that --timeout reaches the connection
// component in the in-params' timeOut, and waits here for the answer.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "platform/OrvSlimCondition.h"
#include "tools/orvlog/com/OrvlogComObject.h"

#include <chrono>
#include <functional>
#include <string>

namespace orvlog {

class ResultCallback final
    : public SingleInterfaceObject<IOrvEventCallback, &IID_IOrvEventCallback> {
public:
    // What is done with the data of a successful answer where it arrives,
    // on the thread that delivers it, in place of keeping a copy: a batch
    // is unpacked straight from the reply, whose text (the whole batch) is
    // then never copied. It may run while the waiter is busy elsewhere,
    // but never after the waiter has given up.
    using Arrival = std::function<HRESULT(VARIANT* data)>;

    // Empty when it cannot be allocated.
    static OrvComPtr<ResultCallback> Create(Arrival arrival = {});

    // Keeps the first answer; a request has only one.
    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* result) override;

    // False when no answer came within timeout. After true, Result() and
    // Data() hold the answer and do not change any more.
    bool Wait(std::chrono::milliseconds timeout);
    HRESULT Result() const { return hr_; }
    // What the arrival returned: S_OK when there is none or it did not run.
    HRESULT ArrivalResult() const { return arrivalHr_; }
    // The data of the answer; empty when an arrival took a successful one.
    VARIANT* Data() { return data_.get(); }
    // The waiter stops waiting (interrupted, timed out): an answer that
    // comes later is dropped unread.
    void GiveUp();
    // The reply's text when it is one, else empty.
    std::wstring ReplyText() const;

private:
    explicit ResultCallback(Arrival arrival) : arrival_(std::move(arrival)) {}

    // Waited on once for each batch: under Wine a wait that goes to the
    // Wine server would cost more than the batch.
    orv::SlimCondition arrived_;
    Arrival arrival_;
    bool answered_ = false;
    bool abandoned_ = false;
    HRESULT hr_ = E_PENDING;
    HRESULT arrivalHr_ = S_OK;
    OrvVariant data_;
};

}  // namespace orvlog
