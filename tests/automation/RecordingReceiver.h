// An IDispatch receiver of events, as a script's function, a VBA class with
// WithEvents or a C# event handler is to the reader: it records every call
// that reaches it by Invoke (which member, which event, on which thread) and
// counts its references.
#pragma once

#include "LateBound.h"
#include "platform/OrvPlatform.h"

#include <functional>
#include <vector>

namespace autotest {

class RecordingReceiver final : public IDispatch {
public:
    struct Call {
        DISPID id;
        WORD flags;
        LONG sequence;
        DWORD thread;
    };

    RecordingReceiver() = default;
    RecordingReceiver(const RecordingReceiver&) = delete;
    RecordingReceiver& operator=(const RecordingReceiver&) = delete;

    std::vector<Call> calls;
    // Run after each call is recorded (may be empty).
    std::function<void()> onCall;
    // The references others hold: the test's own is the one it started with.
    ULONG References() const { return references_; }
    std::vector<LONG> Sequences() const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override;

private:
    ULONG references_ = 1;  // lives on the test's stack
};

}  // namespace autotest
