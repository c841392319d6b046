/*
 * Carries notifications from the component's threads to the thread that subscribed, by way of a
 * message-only window and an event handle. The sink calls Notify, which sets the event and posts a
 * message; the window procedure takes that message on the subscribing thread and calls the target.
 * Sink and subscription share one Signal, so a late notification still finds it, sees no window
 * and does nothing. Start has everything ready before it subscribes, and the destructor detaches
 * before it unsubscribes.
 */
#include "automation/OrvAutoSubscription.h"

#include "automation/OrvAutoError.h"
#include "automation/OrvEventLogAutoModule.h"
#include "framework/OrvCriticalSection.h"

#include <atomic>
#include <new>

namespace {

const wchar_t kNotifierClass[] = L"OrvEventLogAutoNotifier";
constexpr UINT kNewEventsMessage = WM_APP + 1;

OrvCriticalSection g_classLock;
bool g_classRegistered = false;

}  // namespace

// Shared by the subscription and its sink, which the connection component
// may hold a little longer.
struct OrvAutoSubscription::Signal {
    OrvCriticalSection lock;
    HWND window = nullptr;       // null once the subscription has ended
    bool messagePosted = false;  // one message on its way is enough
    HANDLE wake = nullptr;
    // Read and written on the subscribing thread only.
    OrvAutoNotificationTarget* target = nullptr;

    ~Signal() {
        if (wake) CloseHandle(wake);
    }

    void Notify() {
        // Held across the check and the post, so that Detach cannot come between them. Once Detach
        // returns, nothing more is posted to a window about to be destroyed.
        auto guard = lock.Lock();
        if (!window) return;
        // Set even while a message is pending, because the two are consumed separately: ResetWake
        // clears the event and Taken the flag.
        SetEvent(wake);
        // Three notifications before the message is taken post one message. The flag stays false
        // when posting fails, so the next notification tries again.
        if (!messagePosted && PostMessageW(window, kNewEventsMessage, 0, 0)) messagePosted = true;
    }
    // On the subscribing thread, when the message is taken.
    void Taken() {
        auto guard = lock.Lock();
        messagePosted = false;
    }
    void Detach() {
        auto guard = lock.Lock();
        window = nullptr;
    }
};

namespace {

// The sink the connection component calls, on any of its threads.
class NotificationSink final : public IOrvEventSink {
public:
    explicit NotificationSink(std::shared_ptr<OrvAutoSubscription::Signal> signal)
        : signal_(std::move(signal)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvEventSink)) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IOrvEventSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, since no member may be read after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // Says only that a log of the controller has news: the reader reads its
    // own log from where it stopped.
    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams*) override {
        signal_->Notify();
        return S_OK;
    }

private:
    ~NotificationSink() = default;

    std::shared_ptr<OrvAutoSubscription::Signal> signal_;
    // The first reference is the creator's, which Start gives up once Subscribe has returned.
    std::atomic<ULONG> references_{1};
};

LRESULT CALLBACK NotifierProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNewEventsMessage) return DefWindowProcW(window, message, wParam, lParam);
    auto* signal = reinterpret_cast<OrvAutoSubscription::Signal*>(
        GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!signal) return 0;
    // Must come before the target is called. A notification that arrives while OnNewEvents is
    // reading then posts a new message and is not swallowed by the flag.
    signal->Taken();
    // Keep this the last use of signal: a target that ends its subscription during the call may
    // take the Signal with it.
    if (signal->target) signal->target->OnNewEvents();
    return 0;
}

HRESULT RegisterNotifierClass() {
    auto guard = g_classLock.Lock();
    if (g_classRegistered) return S_OK;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = NotifierProcedure;
    windowClass.hInstance = g_orvAutoModule.GetModuleInstance();
    windowClass.lpszClassName = kNotifierClass;
    // The flag stays false on failure, so the next Start tries to register again.
    if (!RegisterClassExW(&windowClass)) return HRESULT_FROM_WIN32(GetLastError());
    g_classRegistered = true;
    return S_OK;
}

}  // namespace

// Windows does not unregister a class that still has windows, so the subscriptions must have ended
// before this is called.
void OrvAutoUnregisterNotifierClass() {
    auto guard = g_classLock.Lock();
    if (!g_classRegistered) return;
    UnregisterClassW(kNotifierClass, g_orvAutoModule.GetModuleInstance());
    g_classRegistered = false;
}

HRESULT OrvAutoSubscription::Start(OrvAutoLog* log, OrvAutoNotificationTarget* target,
                                   std::unique_ptr<OrvAutoSubscription>* subscription,
                                   std::wstring* failure) {
    HRESULT hr = RegisterNotifierClass();
    std::shared_ptr<Signal> signal;
    if (SUCCEEDED(hr)) {
        signal.reset(new (std::nothrow) Signal);
        if (!signal) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
        // Manual reset and initially unset: once signalled it stays so until ResetWake, even if
        // nobody was waiting at the time.
        signal->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!signal->wake) hr = HRESULT_FROM_WIN32(GetLastError());
    }
    HWND window = nullptr;
    if (SUCCEEDED(hr)) {
        // A window's messages go to the thread that created it, which is how the target comes to
        // be called on the subscribing thread. Only that thread can destroy the window, so the
        // subscription must also end there.
        window = CreateWindowExW(0, kNotifierClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 g_orvAutoModule.GetModuleInstance(), nullptr);
        if (!window) hr = HRESULT_FROM_WIN32(GetLastError());
    }
    if (FAILED(hr)) {
        *failure = L"The reader could not prepare the delivery of events (" +
                   OrvAutoHexCode(hr) + L").";
        return hr;
    }
    // The window holds a plain pointer and no share of the Signal; the subscription's signal_
    // keeps it valid until the window is gone.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(signal.get()));
    signal->target = target;
    signal->window = window;

    std::unique_ptr<OrvAutoSubscription> started(
        new (std::nothrow) OrvAutoSubscription(log, signal, window));
    NotificationSink* sink = started ? new (std::nothrow) NotificationSink(signal) : nullptr;
    if (!sink) {
        signal->Detach();
        // When started exists, its destructor destroys the window on return, so it is destroyed
        // here only in the other case.
        if (!started) DestroyWindow(window);
        *failure = L"Out of memory.";
        return E_OUTOFMEMORY;
    }
    ULONG cookie = 0;
    hr = log->Subscribe(sink, &cookie, failure);
    sink->Release();  // the connection component holds its own reference
    if (FAILED(hr)) return hr;  // the destructor unsubscribes nothing: no cookie
    started->cookie_ = cookie;
    *subscription = std::move(started);
    return S_OK;
}

OrvAutoSubscription::~OrvAutoSubscription() {
    // Stops new messages first, then clears the target, so that a message already queued reaches
    // nobody if it is dispatched while Unsubscribe runs.
    signal_->Detach();
    signal_->target = nullptr;
    if (cookie_) log_->Unsubscribe(cookie_);
    // signal_ is released only after this body, so the pointer stored in the window stays valid to
    // the end.
    DestroyWindow(window_);
}

// The handle belongs to the Signal, which closes it; callers only wait on it.
HANDLE OrvAutoSubscription::Wake() const { return signal_->wake; }

// Belongs before a read of the log: a reset after the read could wipe out a notification that came
// in between.
void OrvAutoSubscription::ResetWake() { ResetEvent(signal_->wake); }
