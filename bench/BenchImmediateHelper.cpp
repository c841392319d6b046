/*
 * Answers connection requests inside the process through a chain of three counted COM objects.
 * Constructing an ImmediateConnection registers the class factory, which makes helper factories,
 * which make helpers, and a helper's Execute hands back a copy of one constant text without
 * looking at its input. Beyond their reference counts the three hold no state, so no call affects
 * the next. Destroy the ImmediateConnection before its thread leaves the apartment, because the
 * destructor still calls COM.
 */
#include "bench/BenchImmediateHelper.h"

#include <atomic>

namespace orvbench {

const OLECHAR kImmediateCountReply[] = L"-NoOfEvents 42";

namespace {

// Reference counting of the three small objects; each deletes itself with
// its last reference.
template <class Interface>
class Counted : public Interface {
public:
    virtual ~Counted() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Clears *ppv before the identity check, so a refused caller finds null there. Success adds
    // the reference that the caller must release.
    HRESULT Answer(REFIID iid, REFIID own, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own)) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

private:
    // Starts at one, the reference of whoever called new; the creators below therefore call
    // Release once they have passed the object on.
    std::atomic<ULONG> references_{1};
};

class ImmediateHelper : public Counted<IOrvHelper> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return Answer(iid, IID_IOrvHelper, ppv);
    }
    HRESULT STDMETHODCALLTYPE Execute(OrvInParams*, OrvOutParams* pOut, BSTR, BSTR, BSTR,
                                      BSTR) override {
        pOut->hr = S_OK;
        pOut->data.vt = VT_BSTR;
        pOut->data.bstrVal = SysAllocString(kImmediateCountReply);
        return pOut->data.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE ExecuteSubscribe(OrvInParams*, OrvOutParams*, OrvEventParams*, BSTR,
                                               BSTR, BSTR, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecuteUnsubscribe(OrvInParams*, OrvOutParams*, ULONG) override {
        return E_NOTIMPL;
    }
};

class ImmediateHelperFactory : public Counted<IOrvHelperFactory> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return Answer(iid, IID_IOrvHelperFactory, ppv);
    }
    HRESULT STDMETHODCALLTYPE CreateHelper(OrvInParams*, OrvOutParams* pOut, BSTR, REFIID riid,
                                           void** ppHelper) override {
        pOut->hr = S_OK;
        ImmediateHelper* helper = new ImmediateHelper;
        const HRESULT hr = helper->QueryInterface(riid, ppHelper);
        // Drops the reference from new: after a successful query the count goes from 2 to 1 and
        // the caller owns the helper, after a refused one from 1 to 0, which deletes it.
        helper->Release();
        return hr;
    }
};

class ImmediateClassFactory : public Counted<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return Answer(iid, IID_IClassFactory, ppv);
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ImmediateHelperFactory* factory = new ImmediateHelperFactory;
        const HRESULT hr = factory->QueryInterface(iid, ppv);
        factory->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

ImmediateConnection::ImmediateConnection() {
    ImmediateClassFactory* factory = new ImmediateClassFactory;
    registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_OrvConnection, factory,
                                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                  &cookie_));
    // A successful registration holds its own reference, so the factory lives until it is revoked;
    // after a failed one this call deletes it.
    factory->Release();
}

ImmediateConnection::~ImmediateConnection() {
    if (registered_) CoRevokeClassObject(cookie_);
}

}  // namespace orvbench
