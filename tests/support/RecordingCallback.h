// A client callback that records every OnResult it gets. A call after its
// last Release is a test failure (ReleasedTestDoubles.h).
#pragma once

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "tests/support/ReleasedTestDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace orvtest {

struct ReceivedResult {
    HRESULT hr;
    VARTYPE vt;
    std::wstring text;
    ULONG userDef;
    DWORD threadId;
};

class RecordingCallback : public IOrvEventCallback {
public:
    // The count starts at 1, and that is the reference the returned holder takes over. An AddRef
    // here would leave one too many, and the count would not reach 0 when the holders let go.
    static OrvComPtr<RecordingCallback> Create() {
        return OrvComPtr<RecordingCallback>::Attach(new RecordingCallback());
    }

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
    ULONG STDMETHODCALLTYPE AddRef() override {
        if (refs_.load() <= 0) ADD_FAILURE() << "AddRef of a released callback";
        return static_cast<ULONG>(++refs_);
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const long n = --refs_;
        // n is this call's own result of the decrement, not a second read of refs_. When two
        // threads release from 2, one gets 1 and the other 0, and just the latter hands the object
        // over.
        if (n == 0) KeepReleasedUntilExit(this);
        if (n < 0) ADD_FAILURE() << "Release of a released callback";
        return static_cast<ULONG>(n);
    }

    HRESULT STDMETHODCALLTYPE OnResult(OrvOutParams* pResult) override {
        // The object stays in memory after its last Release, so this check can still read refs_
        // then and turn the late call into a reported failure.
        if (refs_.load() <= 0) {
            ADD_FAILURE() << "OnResult through a released callback";
            return E_UNEXPECTED;
        }
        ReceivedResult r{pResult->hr, pResult->data.vt, {}, pResult->userDef, GetCurrentThreadId()};
        // SysStringLen gives the stored length, so text keeps embedded null characters. A null
        // string, or data of another type, leaves text empty while vt still tells which type came.
        if (pResult->data.vt == VT_BSTR && pResult->data.bstrVal) {
            r.text.assign(pResult->data.bstrVal, SysStringLen(pResult->data.bstrVal));
        }
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(r);
        return E_FAIL;  // ignored by the accessor
    }

    // Returns a copy made under the lock, so a test can walk through it while OnResult appends on
    // another thread.
    std::vector<ReceivedResult> Results() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return results_;
    }
    // The results so far, taken out in one piece so that none arriving
    // meanwhile is lost between reading and clearing.
    std::vector<ReceivedResult> TakeResults() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<ReceivedResult> taken;
        taken.swap(results_);
        return taken;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.clear();
    }
    long References() const { return refs_.load(); }

private:
    // The destructor is private, so a holder cannot delete the object directly. The unique_ptr
    // that keeps released doubles deletes through default_delete, which needs this access.
    friend std::default_delete<RecordingCallback>;
    RecordingCallback() = default;
    virtual ~RecordingCallback() = default;

    std::atomic<long> refs_{1};
    mutable std::mutex mutex_;
    std::vector<ReceivedResult> results_;
};

}  // namespace orvtest
