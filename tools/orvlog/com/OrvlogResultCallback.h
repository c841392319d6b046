// The receiver of one asynchronous request's answer. orvlog asks every
// request asynchronously, so that --timeout reaches the connection
// component in the in-params' timeOut, and waits here for the answer.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "tools/orvlog/com/OrvlogComObject.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace orvlog {

class ResultCallback final
    : public SingleInterfaceObject<IOrvEventCallback, &IID_IOrvEventCallback> {
public:
    // Empty when it cannot be allocated.
    static OrvComPtr<ResultCallback> Create();

    // Keeps the first answer; a request has only one.
    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* result) override;

    // False when no answer came within timeout. After true, Result() and
    // Data() hold the answer and do not change any more.
    bool Wait(std::chrono::milliseconds timeout);
    HRESULT Result() const { return hr_; }
    VARIANT* Data() { return data_.get(); }
    // The reply's text when it is one, else empty.
    std::wstring ReplyText() const;

private:
    ResultCallback() = default;

    std::mutex mutex_;
    std::condition_variable arrived_;
    bool answered_ = false;
    HRESULT hr_ = E_PENDING;
    OrvVariant data_;
};

}  // namespace orvlog
