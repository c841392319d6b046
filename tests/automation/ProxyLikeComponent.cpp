#include "ProxyLikeComponent.h"

#include <utility>

namespace autotest {
namespace {

// Reference counting shared by the three objects; each lives on the heap
// and goes with its last reference.
template <class Derived>
class Counted {
public:
    ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    // The new count is kept in a local because the object may be gone by the return. Deleting
    // through Derived runs the right destructor without a virtual one.
    ULONG Drop() {
        const ULONG left = static_cast<ULONG>(InterlockedDecrement(&references_));
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

private:
    // Starts at 1, the creator's reference, which must be handed to an owner or dropped with
    // Release.
    LONG references_ = 1;
};

// Stands in for one real enumerator and owns one reference to it for its whole life.
class ProxyLikeEnumerator final : public IEnumEvents, private Counted<ProxyLikeEnumerator> {
public:
    // After a call that made real, takes the caller's reference to it and
    // hands out one to the stand-in.
    static HRESULT Wrap(HRESULT made, IEnumEvents* real, ProxyLikeComponent::Counts* counts,
                        IEnumEvents** wrapped) {
        *wrapped = nullptr;
        // Without a real enumerator there is nothing to wrap: the caller gets the original HRESULT
        // and a null pointer. When there is one, the HRESULT is also passed on unchanged, so a
        // success code other than S_OK survives.
        if (!real) return made;
        *wrapped = new ProxyLikeEnumerator(real, counts);
        return made;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IEnumEvents alone: IOrvEnumInternal never crosses a process.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IEnumEvents)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IEnumEvents*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

    HRESULT STDMETHODCALLTYPE RemNext(ULONG count, OrvElogMsg* records, ULONG* fetched) override {
        // Counted before forwarding, so a call that fails or fetches nothing counts too.
        ++counts_->remNextCalls;
        return real_->RemNext(count, records, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return real_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return real_->Reset(); }
    // The copy is wrapped as well; otherwise a client could get the real enumerator through Clone,
    // and its RemNext calls would go uncounted.
    HRESULT STDMETHODCALLTYPE Clone(IEnumEvents** clone) override {
        IEnumEvents* real = nullptr;
        const HRESULT hr = real_->Clone(&real);
        return Wrap(hr, real, counts_, clone);
    }
    HRESULT STDMETHODCALLTYPE Sort(int mode) override { return real_->Sort(mode); }
    HRESULT STDMETHODCALLTYPE Filter(int mode) override { return real_->Filter(mode); }
    HRESULT STDMETHODCALLTYPE UnFilter() override { return real_->UnFilter(); }

private:
    // Drop deletes through the derived type, and the private destructor is open to it only by this
    // friendship. Other code has to use Release.
    friend class Counted<ProxyLikeEnumerator>;
    ProxyLikeEnumerator(IEnumEvents* real, ProxyLikeComponent::Counts* counts)
        : real_(OrvComPtr<IEnumEvents>::Attach(real)), counts_(counts) {
        ++counts_->liveEnumerators;
    }
    ~ProxyLikeEnumerator() { --counts_->liveEnumerators; }

    OrvComPtr<IEnumEvents> real_;
    // Not owned; the destructor still writes through it, so it must be valid until the last
    // release.
    ProxyLikeComponent::Counts* counts_;
};

// Stands in for the log object with three interfaces over one shared reference count. It holds a
// separate pointer to each real interface, so calls are forwarded without a QueryInterface each
// time.
class ProxyLikeLog final : public IOrvEventLog,
                           public IOrvSubscribe,
                           public IOrvHelperBase,
                           private Counted<ProxyLikeLog> {
public:
    ProxyLikeLog(OrvComPtr<IOrvEventLog> log, OrvComPtr<IOrvSubscribe> subscribe,
                 OrvComPtr<IOrvHelperBase> errors, ProxyLikeComponent::Counts* counts)
        : log_(std::move(log)),
          subscribe_(std::move(subscribe)),
          errors_(std::move(errors)),
          counts_(counts) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered with the IOrvEventLog base whichever interface was asked, since COM
        // compares object identity by that pointer. Each cast picks a different base subobject, so
        // the casts are not interchangeable.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvEventLog)) {
            *ppv = static_cast<IOrvEventLog*>(this);
        } else if (IsEqualIID(iid, IID_IOrvSubscribe)) {
            *ppv = static_cast<IOrvSubscribe*>(this);
        } else if (IsEqualIID(iid, IID_IOrvHelperBase)) {
            *ppv = static_cast<IOrvHelperBase*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

    // IOrvEventLog
    HRESULT STDMETHODCALLTYPE Init(BSTR url) override { return log_->Init(url); }
    HRESULT STDMETHODCALLTYPE GetEnumEvents(OrvInParams* in, OrvRetrievalParams* params,
                                            IEnumEvents** events) override {
        // The real enumerator goes into a local, never into the caller's pointer; Wrap then takes
        // over its reference. The other methods that return enumerators do the same.
        IEnumEvents* real = nullptr;
        const HRESULT hr = log_->GetEnumEvents(in, params, &real);
        return ProxyLikeEnumerator::Wrap(hr, real, counts_, events);
    }
    HRESULT STDMETHODCALLTYPE UnpackEnumEvents(VARIANT* data, OrvRetrievalParams* params,
                                               IEnumEvents** events) override {
        IEnumEvents* real = nullptr;
        const HRESULT hr = log_->UnpackEnumEvents(data, params, &real);
        return ProxyLikeEnumerator::Wrap(hr, real, counts_, events);
    }
    HRESULT STDMETHODCALLTYPE GetNumberOfEvents(OrvInParams* in, LONG* count) override {
        return log_->GetNumberOfEvents(in, count);
    }
    HRESULT STDMETHODCALLTYPE UnpackNumberOfEvents(VARIANT* data, LONG* count) override {
        return log_->UnpackNumberOfEvents(data, count);
    }
    HRESULT STDMETHODCALLTYPE ClearLog(OrvInParams* in) override { return log_->ClearLog(in); }
    HRESULT STDMETHODCALLTYPE UnpackSequenceNumber(VARIANT* data, ULONG* sequence) override {
        return log_->UnpackSequenceNumber(data, sequence);
    }
    HRESULT STDMETHODCALLTYPE ClearAllLogs(OrvInParams* in) override {
        return log_->ClearAllLogs(in);
    }
    HRESULT STDMETHODCALLTYPE GetLogBufferSize(OrvInParams* in, LONG* size) override {
        return log_->GetLogBufferSize(in, size);
    }
    HRESULT STDMETHODCALLTYPE GetEnumEvents2(OrvInParams* in, OrvEventLogRetrievalMode mode,
                                             OrvRetrievalParams* params,
                                             IEnumEvents** events) override {
        IEnumEvents* real = nullptr;
        const HRESULT hr = log_->GetEnumEvents2(in, mode, params, &real);
        return ProxyLikeEnumerator::Wrap(hr, real, counts_, events);
    }

    // IOrvSubscribe
    HRESULT STDMETHODCALLTYPE Subscribe(OrvInParams* in, OrvEventParams* params,
                                        ULONG* cookie) override {
        // The cookie is the real component's own, so Unsubscribe can pass it back without any
        // mapping.
        return subscribe_->Subscribe(in, params, cookie);
    }
    HRESULT STDMETHODCALLTYPE Unsubscribe(OrvInParams* in, ULONG cookie) override {
        return subscribe_->Unsubscribe(in, cookie);
    }

    // IOrvHelperBase
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* text) override {
        return errors_->GetLastErrorInfo(text);
    }
    HRESULT STDMETHODCALLTYPE SetLastErrorInfo(VARIANT* data) override {
        return errors_->SetLastErrorInfo(data);
    }

private:
    friend class Counted<ProxyLikeLog>;
    ~ProxyLikeLog() = default;

    OrvComPtr<IOrvEventLog> log_;
    OrvComPtr<IOrvSubscribe> subscribe_;
    OrvComPtr<IOrvHelperBase> errors_;
    ProxyLikeComponent::Counts* counts_;
};

class ProxyLikeFactory final : public IClassFactory, private Counted<ProxyLikeFactory> {
public:
    ProxyLikeFactory(OrvComPtr<IClassFactory> real, ProxyLikeComponent::Counts* counts)
        : real_(std::move(real)), counts_(counts) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused here, and the real factory is called with a null outer object.
        if (outer) return CLASS_E_NOAGGREGATION;
        OrvComPtr<IOrvEventLog> log;
        HRESULT hr = real_->CreateInstance(nullptr, IID_IOrvEventLog, log.put_void());
        if (FAILED(hr)) return hr;
        OrvComPtr<IOrvSubscribe> subscribe;
        OrvComPtr<IOrvHelperBase> errors;
        if (FAILED(hr = log.As(IID_IOrvSubscribe, &subscribe)) ||
            FAILED(hr = log.As(IID_IOrvHelperBase, &errors))) {
            return hr;
        }
        ProxyLikeLog* made = new ProxyLikeLog(std::move(log), std::move(subscribe),
                                              std::move(errors), counts_);
        hr = made->QueryInterface(iid, ppv);
        made->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override { return real_->LockServer(lock); }

private:
    friend class Counted<ProxyLikeFactory>;
    ~ProxyLikeFactory() = default;

    OrvComPtr<IClassFactory> real_;
    ProxyLikeComponent::Counts* counts_;
};

}  // namespace

HRESULT ProxyLikeComponent::Register() {
    OrvComPtr<IClassFactory> real;
    HRESULT hr = CoGetClassObject(CLSID_OrvEventLog, CLSCTX_INPROC_SERVER, nullptr,
                                  IID_IClassFactory, real.put_void());
    if (FAILED(hr)) return hr;
    // Attach adopts the new factory's initial reference. The factory and what it makes keep the
    // address of counts_, so this object must stay in place while they live.
    factory_ = OrvComPtr<IClassFactory>::Attach(new ProxyLikeFactory(std::move(real), &counts_));
    return CoRegisterClassObject(CLSID_OrvEventLog, factory_.get(), CLSCTX_INPROC_SERVER,
                                 REGCLS_MULTIPLEUSE, &cookie_);
}

ProxyLikeComponent::~ProxyLikeComponent() {
    if (cookie_) CoRevokeClassObject(cookie_);
}

}  // namespace autotest
