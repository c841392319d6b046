#include "tools/orvlog/com/OrvlogResultCallback.h"

#include <new>

namespace orvlog {

OrvComPtr<ResultCallback> ResultCallback::Create(Arrival arrival) {
    return OrvComPtr<ResultCallback>::Attach(new (std::nothrow) ResultCallback(std::move(arrival)));
}

HRESULT STDMETHODCALLTYPE ResultCallback::OnResult(OrvOutParams* result) {
    if (!result) return E_POINTER;
    {
        orv::SlimCondition::Guard lock(arrived_);
        if (answered_ || abandoned_) return S_FALSE;
        if (arrival_ && SUCCEEDED(result->hr)) {
            // Under the lock, so that the waiter cannot give up while it
            // runs: once GiveUp returns, it has run or never will.
            arrivalHr_ = arrival_(&result->data);
            hr_ = result->hr;
        } else {
            // The record is the caller's and is cleared when this returns:
            // the reply text is copied out.
            const HRESULT copied = VariantCopy(data_.get(), &result->data);
            hr_ = FAILED(copied) ? copied : result->hr;
        }
        answered_ = true;
    }
    arrived_.WakeAll();
    return S_OK;
}

void ResultCallback::GiveUp() {
    orv::SlimCondition::Guard lock(arrived_);
    abandoned_ = true;
}

bool ResultCallback::Wait(std::chrono::milliseconds timeout) {
    orv::SlimCondition::Guard lock(arrived_);
    return arrived_.WaitFor(lock, timeout, [this] { return answered_; });
}

std::wstring ResultCallback::ReplyText() const {
    const VARIANT* data = data_.get();
    if (data->vt != VT_BSTR || !data->bstrVal) return {};
    return std::wstring(data->bstrVal, SysStringLen(data->bstrVal));
}

}  // namespace orvlog
