/*
 * Registers an in-process class factory for CLSID_OrvConnection whose objects record the calls
 * they get and answer from a script. The class factory makes helper factories, and these make
 * helpers. All of them share one State with the FakeConnection through a shared_ptr, so an object
 * that outlives the FakeConnection still has valid state. The mutex guards the script and the
 * records; hooks are copied under it and run after it is released.
 */
#include "tests/support/FakeConnection.h"

#include <atomic>
#include <cstdlib>

namespace orvtest {

struct FakeConnection::State {
    mutable std::mutex mutex;
    HRESULT creationHr = S_OK;
    HRESULT createHelperHr = S_OK;
    HRESULT createHelperReplyHr = S_OK;
    bool helperOffersBase = true;
    std::wstring helperErrorText;
    std::map<std::wstring, FakeReply> replies;
    std::function<void(const RecordedCall&)> executeHook;
    std::function<void()> createHelperHook;
    std::vector<RecordedCall> calls;
    int createHelperCalls = 0;
    std::wstring lastCreateHelperUrl;
    // Atomic because objects change it in their constructors and destructors without taking the
    // mutex.
    std::atomic<long> liveObjects{0};
};

namespace {

using State = FakeConnection::State;

// A null string and an empty one both become empty text, which is why RecordedCall carries
// separate null flags.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// Reference counting shared by the fake's objects.
template <class Interface>
class Counted : public Interface {
public:
    // An object starts with one reference, owned by its creator, who must release it after
    // QueryInterface has added the caller's.
    explicit Counted(std::shared_ptr<State> state) : state_(std::move(state)) {
        ++state_->liveObjects;
    }
    virtual ~Counted() { --state_->liveObjects; }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result is kept in a local because the object's members are gone after the delete.
        const long n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

protected:
    std::shared_ptr<State> state_;

private:
    std::atomic<long> refs_{1};
};

class FakeHelper : public Counted<IOrvHelper>, public IOrvBase {
public:
    using Counted::Counted;

    // Both base interfaces declare AddRef and Release. These overrides serve both, so a reference
    // taken through either one lands in the same counter.
    ULONG STDMETHODCALLTYPE AddRef() override { return Counted::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return Counted::Release(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvHelper)) {
            *ppv = static_cast<IOrvHelper*>(this);
        } else if (IsEqualIID(iid, IID_IOrvBase)) {
            // Read at each query, so a script change also affects helpers that already exist. On
            // refusal *ppv is already null.
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (!state_->helperOffersBase) return E_NOINTERFACE;
            *ppv = static_cast<IOrvBase*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        *pErrorText = SysAllocString(state_->helperErrorText.c_str());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Execute(OrvInParams* rip, OrvOutParams* pOut, BSTR verb, BSTR url,
                                      BSTR item, BSTR args) override {
        RecordedCall call;
        call.method = "Execute";
        call.rip = rip;
        call.verb = Text(verb);
        call.verbNull = verb == nullptr;
        call.url = Text(url);
        call.urlNull = url == nullptr;
        call.urlSent = url;
        call.item = Text(item);
        call.itemNull = item == nullptr;
        call.args = Text(args);
        call.argsNull = args == nullptr;
        // The item text selects the reply. A null or empty item looks up the empty key, which is
        // the catch-all.
        return Answer(call, call.item, pOut);
    }

    HRESULT STDMETHODCALLTYPE ExecuteSubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                               OrvEventParams* pRep, BSTR url, BSTR item,
                                               BSTR args, ULONG* cookie) override {
        RecordedCall call;
        call.method = "ExecuteSubscribe";
        call.rip = prin;
        call.pRep = pRep;
        call.url = Text(url);
        call.urlNull = url == nullptr;
        call.urlSent = url;
        call.item = Text(item);
        call.itemNull = item == nullptr;
        call.args = Text(args);
        call.argsNull = args == nullptr;
        call.cookie = cookie;
        // Subscriptions are looked up by method name, whatever the item is.
        return Answer(call, L"ExecuteSubscribe", pOut);
    }

    HRESULT STDMETHODCALLTYPE ExecuteUnsubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                 ULONG dw) override {
        RecordedCall call;
        call.method = "ExecuteUnsubscribe";
        call.rip = prin;
        call.dw = dw;
        return Answer(call, L"ExecuteUnsubscribe", pOut);
    }

private:
    // Common path of the three helper methods: record the call, choose the reply, run the hook,
    // then fill the output.
    HRESULT Answer(RecordedCall& call, const std::wstring& key, OrvOutParams* pOut) {
        call.threadId = GetCurrentThreadId();
        FakeReply reply;
        std::function<void(const RecordedCall&)> hook;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            // Recorded before the hook runs, so a hook that reads Calls() finds the current call
            // as the last one, unless another thread adds more.
            state_->calls.push_back(call);
            auto it = state_->replies.find(key);
            // The exact key wins, then the empty key. With neither scripted, the default FakeReply
            // answers S_OK with an empty VARIANT.
            if (it == state_->replies.end()) it = state_->replies.find(L"");
            // Copied here, so a hook that calls ScriptReply changes later answers but not this
            // one.
            if (it != state_->replies.end()) reply = it->second;
            hook = state_->executeHook;
        }
        // Must stay outside the lock: Calls() and ScriptReply() take the same non-recursive mutex,
        // and a hook using them would deadlock.
        if (hook) hook(call);
        // The record is filled even when the method fails, so that a caller
        // which forgets to clear it leaks and the sanitizers say so.
        pOut->hr = reply.replyHr;
        // Sets the type without freeing an earlier value, so the record passed in should own
        // nothing.
        VariantInit(&pOut->data);
        if (reply.kind == ReplyKind::Bstr) {
            pOut->data.vt = VT_BSTR;
            pOut->data.bstrVal = SysAllocStringLen(reply.text.data(),
                                                   static_cast<UINT>(reply.text.size()));
        } else if (reply.kind == ReplyKind::I4) {
            pOut->data.vt = VT_I4;
            pOut->data.lVal = reply.i4;
        }
        // Only ExecuteSubscribe sets call.cookie, so the flag has no effect on the other methods.
        // The cookie is written even when methodHr is a failure.
        if (reply.writeCookie && call.cookie) *call.cookie = reply.cookieValue;
        return reply.methodHr;
    }
};

class FakeHelperFactory : public Counted<IOrvHelperFactory> {
public:
    using Counted::Counted;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvHelperFactory)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IOrvHelperFactory*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateHelper(OrvInParams*, OrvOutParams* pOut, BSTR url,
                                           REFIID riid, void** ppHelper) override {
        HRESULT methodHr;
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->createHelperCalls;
            state_->lastCreateHelperUrl = Text(url);
            // Both results are fixed before the hook runs; a hook that calls ScriptCreateHelper
            // affects the next call.
            methodHr = state_->createHelperHr;
            pOut->hr = state_->createHelperReplyHr;
            hook = state_->createHelperHook;
        }
        if (hook) hook();
        *ppHelper = nullptr;
        // Only the method's own failure withholds the helper. With a failing reply code alone, the
        // caller gets both the error in pOut and a helper.
        if (FAILED(methodHr)) return methodHr;
        FakeHelper* helper = new FakeHelper(state_);
        const HRESULT hr = helper->QueryInterface(riid, ppHelper);
        // Drops the creator's reference. If QueryInterface refused riid, this was the last one and
        // the helper is deleted here.
        helper->Release();
        return hr;
    }
};

class FakeClassFactory : public Counted<IClassFactory> {
public:
    using Counted::Counted;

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

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            // Checked at each creation, so FailCreation does not touch factories and helpers
            // already handed out.
            if (FAILED(state_->creationHr)) return state_->creationHr;
        }
        FakeHelperFactory* factory = new FakeHelperFactory(state_);
        const HRESULT hr = factory->QueryInterface(iid, ppv);
        factory->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

FakeConnection::FakeConnection() : state_(std::make_shared<State>()) {
    // This object is included in liveObjects as long as the registration holds it, hence the
    // subtraction in LiveObjects().
    FakeClassFactory* factory = new FakeClassFactory(state_);
    const HRESULT hr = CoRegisterClassObject(CLSID_OrvConnection, factory, CLSCTX_INPROC_SERVER,
                                             REGCLS_MULTIPLEUSE, &cookie_);
    // The registration holds its own reference. If registering failed, this release deletes the
    // factory.
    factory->Release();
    if (FAILED(hr)) std::abort();  // no test can run without it
}

// Ends the registration's hold on the class factory. Helpers still held elsewhere keep working on
// the shared State.
FakeConnection::~FakeConnection() { CoRevokeClassObject(cookie_); }

void FakeConnection::FailCreation(HRESULT hr) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->creationHr = hr;
}

void FakeConnection::ScriptCreateHelper(HRESULT methodHr, HRESULT replyHr) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->createHelperHr = methodHr;
    state_->createHelperReplyHr = replyHr;
}

void FakeConnection::ScriptHelperErrorInfo(bool offersBase, std::wstring text) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->helperOffersBase = offersBase;
    state_->helperErrorText = std::move(text);
}

void FakeConnection::ScriptReply(const std::wstring& key, FakeReply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Replaces an earlier reply for the same key. A reply is not used up; it answers until it is
    // scripted again.
    state_->replies[key] = std::move(reply);
}

void FakeConnection::OnCreateHelper(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->createHelperHook = std::move(hook);
}

void FakeConnection::OnExecute(std::function<void(const RecordedCall&)> hook) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->executeHook = std::move(hook);
}

std::vector<RecordedCall> FakeConnection::Calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

int FakeConnection::CreateHelperCalls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->createHelperCalls;
}

std::wstring FakeConnection::LastCreateHelperUrl() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lastCreateHelperUrl;
}

// The registered class factory itself is not counted.
long FakeConnection::LiveObjects() const { return state_->liveObjects.load() - 1; }

}  // namespace orvtest
