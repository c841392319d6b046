// An asynchronous request: the call returns at once, the connection
// component hands the raw reply to the client's callback later, on a thread
// of its own, and the client unpacks it with the matching Unpack operation.
#include "OrvHolders.h"
#include "OrvEventLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

class CountCallback : public IOrvEventCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvEventCallback)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IOrvEventCallback*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // The record belongs to the caller and is cleared when this returns:
    // the reply is copied out.
    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* result) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (answered_) return S_OK;
            hr_ = result->hr;
            userDef_ = result->userDef;
            VariantCopy(reply_.get(), &result->data);
            answered_ = true;
        }
        done_.notify_all();
        return S_OK;
    }

    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return done_.wait_for(lock, timeout, [this] { return answered_; });
    }
    // Read only after Wait returned true.
    HRESULT Result() const { return hr_; }
    ULONG UserDef() const { return userDef_; }
    VARIANT* Reply() { return reply_.get(); }

private:
    virtual ~CountCallback() = default;

    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    std::condition_variable done_;
    bool answered_ = false;
    HRESULT hr_ = E_PENDING;
    ULONG userDef_ = 0;
    OrvVariant reply_;
};

unsigned long Hex(HRESULT hr) { return static_cast<unsigned long>(static_cast<ULONG>(hr)); }

int Run() {
    OrvComPtr<IOrvEventLog> log;
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvEventLog, log.put_void());
    OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/1");
    if (SUCCEEDED(hr)) hr = log->Init(url.get());
    if (FAILED(hr)) {
        std::printf("binding failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    OrvComPtr<CountCallback> callback = OrvComPtr<CountCallback>::Attach(new CountCallback());
    OrvInParams in = {};
    in.riid = const_cast<GUID*>(&IID_IOrvEventCallback);
    in.pCallback = callback.get();
    in.callType = Async;
    in.timeOut = 5000;  // the connection component answers with a time-out after it
    in.userDef = 42;    // comes back in the reply

    // The value behind the out-pointer is not written by an asynchronous
    // call, but the pointer must be valid.
    LONG unused = 0;
    hr = log->GetNumberOfEvents(&in, &unused);
    if (FAILED(hr)) {
        // A failure found before the request was sent: it is returned here
        // and was also handed to the callback.
        std::printf("GetNumberOfEvents failed with 0x%08lX\n", Hex(hr));
        return 1;
    }
    if (!callback->Wait(std::chrono::seconds(10))) {
        std::printf("no answer\n");
        return 1;
    }
    if (FAILED(callback->Result())) {
        std::printf("the controller answered 0x%08lX\n", Hex(callback->Result()));
        return 1;
    }
    LONG count = 0;
    hr = log->UnpackNumberOfEvents(callback->Reply(), &count);
    if (FAILED(hr)) {
        std::printf("UnpackNumberOfEvents failed with 0x%08lX\n", Hex(hr));
        return 1;
    }
    std::printf("%ld events (asynchronous answer, userDef %lu)\n", static_cast<long>(count),
                static_cast<unsigned long>(callback->UserDef()));
    return 0;
}

}  // namespace

int main() {
    // The multithreaded apartment: the callback is called on the
    // connection component's thread, directly.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    const int status = Run();
    CoUninitialize();
    return status;
}
