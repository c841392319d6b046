/*
 * Runs tests against a simulated controller registered in this process and turns its answers into
 * plain values. The fixture counts live strings and task memory, registers the simulator and keeps
 * a control object; teardown undoes this in reverse, waits for simulator states and threads to
 * end, then compares the counts. Requests go through Execute, which copies the reply out of its
 * record, and ReadLog builds on it. Notifications arrive at RecordingSink, whose mutex lets a test
 * read the list while events still come in.
 */
#include "SimTestSupport.h"

#include "tests/support/ReleasedTestDoubles.h"

#include "simulator/OrvControllerSimRegistration.h"
#include "simulator/OrvSimCore.h"
#include "simulator/OrvSimThread.h"

#include <thread>

namespace simtest {

void SimulatorTest::SetUp() {
    // Both baselines are taken before the simulator is registered, so anything registration
    // allocates and does not give back shows up as a difference in TearDown.
    bstrsAtStart_ = orv::platform::LiveBstrs();
    taskBlocksAtStart_ = orv::platform::LiveTaskMemoryBlocks();
    ASSERT_EQ(S_OK, OrvRegisterControllerSim(&cookie_));
    OrvComPtr<IOrvHelperFactory> factory = NewFactory();
    ASSERT_TRUE(factory);
    ASSERT_EQ(S_OK, factory.As(IID_IOrvSimControl, &control));
}

void SimulatorTest::TearDown() {
    // This goes first: the reference keeps the simulator state alive during the test, and the wait
    // below needs the number of live states to reach zero.
    control.reset();
    EXPECT_EQ(S_OK, OrvRevokeControllerSim(cookie_));
    // Polled because threads end in their own time. The counts below are compared only after this
    // wait, since a thread still winding down could hold strings. A timeout is reported but does
    // not skip the comparisons.
    EXPECT_TRUE(WaitFor([] { return orvsim::LiveCores() == 0 && orvsim::LiveThreads() == 0; }))
        << orvsim::LiveCores() << " simulator states and " << orvsim::LiveThreads()
        << " threads are left";
    EXPECT_EQ(bstrsAtStart_, orv::platform::LiveBstrs());
    EXPECT_EQ(taskBlocksAtStart_, orv::platform::LiveTaskMemoryBlocks());
}

OrvComPtr<IOrvHelperFactory> SimulatorTest::NewFactory() {
    OrvComPtr<IOrvHelperFactory> factory;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failure the pointer comes back null, so callers test it.
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_ALL,
                                     IID_IOrvHelperFactory, factory.put_void()));
    return factory;
}

OrvComPtr<IOrvHelper> SimulatorTest::HelperOf(const wchar_t* url) {
    OrvComPtr<IOrvHelperFactory> factory = NewFactory();
    OrvComPtr<IOrvHelper> helper;
    if (!factory) return helper;
    OrvReplyRecord out;
    OrvBstr text = Bstr(url);
    // A call has two results, the method's own HRESULT and the one in the reply record. Both are
    // expected to be S_OK, but the helper is returned either way and can be null.
    EXPECT_EQ(S_OK, factory->CreateHelper(nullptr, out.get(), text.get(), IID_IOrvHelper,
                                          helper.put_void()));
    EXPECT_EQ(S_OK, out->hr);
    return helper;
}

OrvBstr Bstr(const std::wstring& text) {
    return OrvBstr::Copy(text.data(), static_cast<UINT>(text.size()));
}

VARIANT FloatArg(float value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = value;
    return v;
}

VARIANT LongArg(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT StringArg(const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The VARIANT owns this string and has no destructor, so someone must call VariantClear on it;
    // Post does so for its arguments. The explicit length keeps embedded nulls.
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

Answer Execute(IOrvHelper* helper, OrvInParams* rip, const std::wstring& verb,
               const std::wstring& url, const std::wstring& item, const std::wstring& args) {
    OrvBstr v = Bstr(verb), u = Bstr(url), i = Bstr(item), a = Bstr(args);
    OrvReplyRecord out;
    // A nonzero preset: if the callee leaves the field alone, the answer shows this value instead
    // of a 0 that could also have been written.
    out->userDef = 0xdeadbeef;
    Answer answer;
    answer.methodHr = helper->Execute(rip, out.get(), v.get(), u.get(), i.get(), a.get());
    answer.replyHr = out->hr;
    answer.vt = out->data.vt;
    // For a null string or another type the text stays empty, so vt has to be checked to tell an
    // empty string reply from no string at all.
    if (out->data.vt == VT_BSTR && out->data.bstrVal) {
        answer.text.assign(out->data.bstrVal, SysStringLen(out->data.bstrVal));
    }
    answer.userDef = out->userDef;
    return answer;
}

std::wstring LogArguments(ULONG mark, LONG maxCount, OrvEventLogRetrievalMode mode) {
    // For mark 5, maxCount 10 and LIFO this gives "-GTSeqNo 5 -MaxNoMess 10 -Mode LIFO". Every
    // mode other than LIFO is written as FIFO.
    return L"-GTSeqNo " + std::to_wstring(mark) + L" -MaxNoMess " + std::to_wstring(maxCount) +
           (mode == EventLogRetrievalMode_LIFO ? L" -Mode LIFO" : L" -Mode FIFO");
}

Answer ReadLog(IOrvHelper* helper, const std::wstring& url, ULONG mark, LONG maxCount,
               OrvEventLogRetrievalMode mode) {
    return Execute(helper, nullptr, L"GET", url, L"Log", LogArguments(mark, maxCount, mode));
}

std::optional<std::wstring> ErrorOf(IUnknown* object) {
    OrvComPtr<IOrvBase> base;
    if (FAILED(object->QueryInterface(IID_IOrvBase, base.put_void()))) return std::nullopt;
    OrvBstr text;
    EXPECT_EQ(S_OK, base->GetLastErrorInfo(text.put()));
    if (!text) return std::nullopt;
    return std::wstring(text.get(), text.Length());
}

HRESULT Post(IOrvSimControl* control, const std::wstring& url, OrvElogType type, ULONG number,
             ULONG* seq, std::vector<VARIANT> args) {
    OrvBstr u = Bstr(url);
    // The call gets a null array pointer when there are no arguments, because data() of an empty
    // vector need not be null.
    const HRESULT hr = control->PostEvent(u.get(), type, 1, number, 1000000000, ULONG(args.size()),
                                          args.empty() ? nullptr : args.data(), seq);
    // Cleared whether or not the post succeeded. The vector is a shallow copy that shares its
    // strings with the caller's VARIANTs, so the caller must not clear those again.
    for (VARIANT& v : args) VariantClear(&v);
    return hr;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the deadline, so it runs at least once even with a zero
    // timeout, and once more after each sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

OrvComPtr<RecordingSink> RecordingSink::Create() {
    // The count starts at 1, and that first reference passes to the returned pointer.
    return OrvComPtr<RecordingSink>::Attach(new RecordingSink());
}

HRESULT STDMETHODCALLTYPE RecordingSink::QueryInterface(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvEventSink)) {
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IOrvEventSink*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE RecordingSink::AddRef() {
    if (refs_.load() <= 0) ADD_FAILURE() << "AddRef of a released sink";
    return static_cast<ULONG>(++refs_);
}

ULONG STDMETHODCALLTYPE RecordingSink::Release() {
    const long n = --refs_;
    // Handed over instead of deleted, so that a late call still finds an object whose count can be
    // checked and reported.
    if (n == 0) orvtest::KeepReleasedUntilExit(this);
    if (n < 0) ADD_FAILURE() << "Release of a released sink";
    return static_cast<ULONG>(n);
}

HRESULT STDMETHODCALLTYPE RecordingSink::OnEvent(OrvOutParams* pNotification) {
    if (refs_.load() <= 0) {
        ADD_FAILURE() << "OnEvent through a released sink";
        return E_UNEXPECTED;
    }
    ReceivedEvent e{pNotification->hr, {}, pNotification->userDef,
                    std::chrono::steady_clock::now()};
    if (pNotification->data.vt == VT_BSTR && pNotification->data.bstrVal) {
        e.text.assign(pNotification->data.bstrVal, SysStringLen(pNotification->data.bstrVal));
    }
    {
        // The lock covers only the append. The callback below runs without it and can therefore
        // call Events(), which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(e);
    }
    if (onEvent) onEvent(e);
    return S_OK;
}

std::vector<ReceivedEvent> RecordingSink::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

OrvInParams AsyncParams(IOrvEventCallback* callback, ULONG userDef, ULONG timeOut) {
    // Zeroed first, so fields not set here are 0 or null. No reference is added to callback; the
    // caller keeps it alive.
    OrvInParams rip = {};
    rip.riid = const_cast<GUID*>(&IID_IOrvEventCallback);
    rip.pCallback = callback;
    rip.callType = Async;
    rip.timeOut = timeOut;
    rip.userDef = userDef;
    return rip;
}

OrvEventParams SinkParams(IOrvEventSink* sink, ULONG userDef, ULONG pollTime) {
    OrvEventParams params = {};
    params.riid = const_cast<GUID*>(&IID_IOrvEventSink);
    params.pSink = sink;
    params.subscriptionType = NewEventAllLogs;
    params.pollTime = pollTime;
    params.userDef = userDef;
    params.containData = data;
    return params;
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    // One output character per wchar_t, so positions still match: a tab or an accented letter
    // becomes '?'.
    for (wchar_t c : s) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace simtest
