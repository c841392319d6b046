// Following new events: subscribe first, then read from a mark; each
// notification only says "read again". Every read starts at the mark of
// the last event read, so no event is missed or read twice, however the
// notifications fall. The events come from the controller as they happen;
// the simulator posts new ones only when told to in the process that uses
// it (its live generator, docs/simulator.md), as the tests do around this
// program. With no news for 10 seconds it stops and says so.
#include "OrvHolders.h"
#include "OrvEventLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

class NewEventSink : public IOrvEventSink {
public:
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
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // On the connection component's thread. The text names the log and
    // the newest number ("-ChangeCount 3 -Url /plant1/EVENTLOGS/3 -SeqNo
    // 305"); this client reads the log itself, so it keeps only the news.
    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams*) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            news_ = true;
        }
        changed_.notify_all();
        return S_OK;
    }

    bool WaitForNews(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool news = changed_.wait_for(lock, timeout, [this] { return news_; });
        news_ = false;
        return news;
    }

private:
    virtual ~NewEventSink() = default;

    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool news_ = false;
};

unsigned long Hex(HRESULT hr) { return static_cast<unsigned long>(static_cast<ULONG>(hr)); }

// Reads everything after *mark, prints it and moves the mark; returns the
// number of events read, or -1.
long ReadNewEvents(IOrvEventLog* log, ULONG* mark) {
    long read = 0;
    OrvRetrievalParams params = {};
    params.mark = *mark;
    do {
        params.noOfElts = -1;
        OrvComPtr<IEnumEvents> batch;
        if (FAILED(log->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, &params, batch.put()))) {
            return -1;
        }
        // In place, without copies: IOrvEnumInternal hands out the batch's
        // own records, valid while the enumerator lives.
        OrvComPtr<IOrvEnumInternal> records;
        ULONG count = 0;
        OrvElogMsg* first = nullptr;
        if (FAILED(batch.As(IID_IOrvEnumInternal, &records)) ||
            FAILED(records->GetElems(&count, &first))) {
            return -1;
        }
        for (ULONG i = 0; i < count; ++i) {
            std::printf("new event %lu\n", static_cast<unsigned long>(first[i].sequenceNumber));
        }
        read += static_cast<long>(count);
    } while (!params.bLast && params.noOfElts > 0);
    *mark = params.mark;
    return read;
}

int Run() {
    OrvComPtr<IOrvEventLog> log;
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvEventLog, log.put_void());
    OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/3");
    if (SUCCEEDED(hr)) hr = log->Init(url.get());
    OrvComPtr<IOrvSubscribe> subscriptions;
    if (SUCCEEDED(hr)) hr = log.As(IID_IOrvSubscribe, &subscriptions);
    if (FAILED(hr)) {
        std::printf("binding failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    // 1. Subscribe. The helper takes its own reference on the sink.
    OrvComPtr<NewEventSink> sink = OrvComPtr<NewEventSink>::Attach(new NewEventSink());
    OrvEventParams subscription = {};
    subscription.riid = const_cast<GUID*>(&IID_IOrvEventSink);
    subscription.pSink = sink.get();
    subscription.subscriptionType = NewEventAllLogs;  // every log of the controller
    subscription.pollTime = 100;
    subscription.containData = data;
    ULONG cookie = 0;
    hr = subscriptions->Subscribe(nullptr, &subscription, &cookie);
    if (FAILED(hr)) {
        std::printf("Subscribe failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    // 2. The mark: the newest event now (LIFO from mark 0, one event).
    OrvRetrievalParams newest = {};
    newest.noOfElts = 1;
    OrvComPtr<IEnumEvents> top;
    hr = log->GetEnumEvents2(nullptr, EventLogRetrievalMode_LIFO, &newest, top.put());
    ULONG mark = SUCCEEDED(hr) ? newest.mark : 0;

    // 3. Read from the mark on every notification.
    long received = 0;
    while (SUCCEEDED(hr) && received < 5 && sink->WaitForNews(std::chrono::seconds(10))) {
        const long read = ReadNewEvents(log.get(), &mark);
        if (read < 0) hr = E_FAIL;
        received += read;
    }

    // 4. Unsubscribe: the accessor does not end subscriptions when it goes.
    const HRESULT unsubscribed = subscriptions->Unsubscribe(nullptr, cookie);
    std::printf("received %ld new events; unsubscribed: 0x%08lX\n", received, Hex(unsubscribed));
    return SUCCEEDED(hr) && SUCCEEDED(unsubscribed) && received >= 5 ? 0 : 1;
}

}  // namespace

int main() {
    // The multithreaded apartment: the sink is called on the connection
    // component's thread, directly.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    const int status = Run();
    CoUninitialize();
    return status;
}
