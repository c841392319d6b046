// Sixteen threads on one accessor against the controller simulator, for a
// bounded time: every request, synchronous and asynchronous, mixed; the
// accessor moved between two logs of its controller all the while;
// enumerators handed to other threads to be cloned and walked there;
// subscriptions made and ended while the simulator posts events; and
// AddRef/Release storms on the accessor, on enumerators and on the class
// factory. Every result is checked as it comes; at the end every reference
// count is back, everything is freed and the module can be unloaded.
//
// ORV_STRESS_SECONDS sets the time (default 3). Each thread also makes a
// minimum number of rounds, so that a slow run (under valgrind, say) still
// exercises every role.
#include "OrvHolders.h"
#include "tests/reliability/RecordChecks.h"
#include "tests/reliability/ServerUnderTest.h"
#include "tests/support/CountingSink.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kLogA[] = L"/stress/EVENTLOGS/A";
const wchar_t kLogB[] = L"/stress/EVENTLOGS/B";
const wchar_t kOtherController[] = L"/elsewhere/EVENTLOGS/A";
constexpr int kThreads = 16;
constexpr long kMinimumRounds = 48;  // four times through the request mix
constexpr ULONG kUserDef = 0x5157;
const wchar_t kClientText[] = L"text set by a client";

int StressSeconds() {
    const char* text = std::getenv("ORV_STRESS_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 3;
}

// What went wrong, kept from any thread; the test fails on the first.
class Faults {
public:
    void Add(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_++ < 10) first_.push_back(what);
    }
    long Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    std::string First() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string all;
        for (const std::string& f : first_) all += f + "\n";
        return all;
    }

private:
    mutable std::mutex mutex_;
    long count_ = 0;
    std::vector<std::string> first_;
};

Faults g_faults;

#define STRESS_CHECK(condition, what)                                                     \
    do {                                                                                  \
        if (!(condition)) g_faults.Add(std::string(__FILE__ ":") + std::to_string(__LINE__) + \
                                       ": " + #condition + ": " + (what));                \
    } while (0)

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return text;
}

// Enumerators passed from the threads that got them to the threads that
// walk them; each is used by one thread at a time.
class EnumeratorQueue {
public:
    void Push(OrvComPtr<IEnumEvents> e) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() < 64) queue_.push_back(std::move(e));
    }
    OrvComPtr<IEnumEvents> Pop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return OrvComPtr<IEnumEvents>();
        OrvComPtr<IEnumEvents> e = std::move(queue_.front());
        queue_.pop_front();
        return e;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<OrvComPtr<IEnumEvents>> queue_;
};

bool IsAcceptableErrorText(IUnknown* accessor) {
    bool isNull = false;
    const std::wstring text = orvcheck::ErrorTextOf(accessor, &isNull);
    return isNull || text == kClientText || orvcheck::IsWholeErrorText(text);
}

// The records of a batch are whole, and consecutive in the batch's
// direction, as the simulator hands them out.
void CheckBatch(IEnumEvents* e, ULONG expected, OrvEventLogRetrievalMode mode) {
    const std::wstring fault = orvcheck::EnumeratorFault(e, expected);
    STRESS_CHECK(fault.empty(), orvcheck::Printable(fault));
    OrvComPtr<IOrvEnumInternal> internal;
    if (FAILED(e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) return;
    ULONG n = 0;
    OrvElogMsg* records = nullptr;
    internal->GetElems(&n, &records);
    for (ULONG i = 1; i < n; ++i) {
        const ULONG step = mode == EventLogRetrievalMode_FIFO
                               ? records[i].sequenceNumber - records[i - 1].sequenceNumber
                               : records[i - 1].sequenceNumber - records[i].sequenceNumber;
        STRESS_CHECK(step == 1, "sequence numbers out of order");
    }
}

struct Counters {
    std::atomic<long> requests{0};
    std::atomic<long> asyncAnswers{0};
    std::atomic<long> unpacks{0};
    std::atomic<long> rebindings{0};
    std::atomic<long> subscriptions{0};
    std::atomic<long> enumeratorsWalked{0};
    std::atomic<long> clonesWalked{0};
    std::atomic<long> referenceStorms{0};
    long Total() const {
        return requests + asyncAnswers + unpacks + rebindings + subscriptions + enumeratorsWalked +
               clonesWalked + referenceStorms;
    }
};

class Stress : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, server.Start());
        blocksAtStart = orvcheck::LiveBlocks::Now();
        ASSERT_EQ(S_OK, server.GetClassObject(IID_IClassFactory, factory.put_void()));
        accessor = server.NewAccessor(kLogA);
        ASSERT_TRUE(accessor);
        // New events keep arriving in both logs while the test runs, so that
        // subscriptions are notified and batches differ.
        OrvBstr a = OrvBstr::Copy(kLogA), b = OrvBstr::Copy(kLogB);
        ASSERT_EQ(S_OK, server.Control()->StartGenerator(a.get(), 200));
        ASSERT_EQ(S_OK, server.Control()->StartGenerator(b.get(), 200));
    }

    void TearDown() override {
        if (server.Control()) server.Control()->StopGenerator(nullptr);
        enumerators.Clear();
        accessor.reset();
        factory.reset();
        EXPECT_EQ(S_OK, server.Stop()) << "the module cannot be unloaded: something is still alive";
    }

    // Requests of every kind, one after the other in a mix that differs from
    // thread to thread.
    void RequestMix(int thread, std::chrono::steady_clock::time_point until) {
        const OrvComPtr<orvtest::RecordingCallback> box = orvtest::RecordingCallback::Create();
        GUID callbackIid = IID_IOrvEventCallback;
        OrvInParams async = {&callbackIid, box.get(), Async, 0, kUserDef, 0, 0};
        OrvInParams sync = {&callbackIid, box.get(), Sync, 0, kUserDef, 0, 0};
        OrvComPtr<IOrvSubscribe> subscribe;
        accessor->QueryInterface(IID_IOrvSubscribe, subscribe.put_void());
        OrvComPtr<IOrvHelperBase> base;
        accessor->QueryInterface(IID_IOrvHelperBase, base.put_void());
        orvtest::CountingSink sink;
        GUID sinkIid = IID_IOrvEventSink;
        OrvEventParams rep = {&sinkIid, &sink, NewEventAllLogs, 10, kUserDef, data};
        long asyncAccepted = 0, answered = 0;

        auto collect = [&] {
            for (const orvtest::ReceivedResult& a : box->TakeResults()) {
                ++answered;
                ++counters.asyncAnswers;
                STRESS_CHECK(a.userDef == kUserDef, "an answer for another caller");
                STRESS_CHECK(SUCCEEDED(a.hr), "an asynchronous request failed: " + Hex(a.hr) + " " +
                                                  orvcheck::Printable(a.text));
                if (a.text.compare(0, 11, L"-NoMess,All") == 0) {
                    // The client's own unpacking of a delivered batch.
                    OrvVariant reply;
                    reply.get()->vt = VT_BSTR;
                    reply.get()->bstrVal = SysAllocStringLen(a.text.data(), static_cast<UINT>(a.text.size()));
                    OrvRetrievalParams p = {0, {{0, 0, 0, 0}}, 0, 0};
                    OrvComPtr<IEnumEvents> e;
                    const HRESULT hr = accessor->UnpackEnumEvents(reply.get(), &p, e.put());
                    STRESS_CHECK(hr == S_OK, "a delivered batch did not unpack: " + Hex(hr));
                    if (e) CheckBatch(e.get(), static_cast<ULONG>(p.noOfElts), EventLogRetrievalMode_FIFO);
                    ++counters.unpacks;
                }
            }
        };

        for (long i = thread; i < thread + kMinimumRounds || std::chrono::steady_clock::now() < until;
             ++i) {
            HRESULT hr = S_OK;
            LONG n = -1;
            switch (i % 12) {
                case 0:
                    hr = accessor->GetNumberOfEvents(&sync, &n);
                    STRESS_CHECK(hr == S_OK && n >= 0 && n <= 1000, "count " + Hex(hr));
                    break;
                case 1:
                    hr = accessor->GetNumberOfEvents(&async, &n);
                    STRESS_CHECK(hr == S_OK && n == -1, "async count " + Hex(hr));
                    ++asyncAccepted;
                    break;
                case 2:
                    hr = accessor->GetLogBufferSize(nullptr, &n);
                    STRESS_CHECK(hr == S_OK && n == 1000, "buffer size " + Hex(hr));
                    break;
                case 3:
                    hr = accessor->GetLogBufferSize(&async, &n);
                    STRESS_CHECK(hr == S_OK, "async buffer size " + Hex(hr));
                    ++asyncAccepted;
                    break;
                case 4:
                case 5: {
                    const OrvEventLogRetrievalMode mode =
                        i % 12 == 4 ? EventLogRetrievalMode_FIFO : EventLogRetrievalMode_LIFO;
                    OrvRetrievalParams p = {static_cast<ULONG>(i % 3 ? 0 : 250), {{0, 0, 0, 0}},
                                            static_cast<LONG>(i % 7) - 1, 0};
                    OrvComPtr<IEnumEvents> e;
                    hr = accessor->GetEnumEvents2(i % 2 ? &sync : nullptr, mode, &p, e.put());
                    STRESS_CHECK(hr == S_OK && e, "retrieval " + Hex(hr));
                    if (!e) break;
                    // Half of the batches are walked by other threads.
                    if (i % 4 < 2) {
                        enumerators.Push(std::move(e));
                    } else {
                        CheckBatch(e.get(), static_cast<ULONG>(p.noOfElts), mode);
                        ++counters.enumeratorsWalked;
                    }
                    break;
                }
                case 6: {
                    OrvRetrievalParams p = {0, {{0, 0, 0, 0}}, 5, 0};
                    OrvComPtr<IEnumEvents> e;
                    hr = accessor->GetEnumEvents(&async, &p, e.put());
                    STRESS_CHECK(hr == S_OK && !e && p.noOfElts == 5, "async retrieval " + Hex(hr));
                    ++asyncAccepted;
                    break;
                }
                case 7:
                    // Clearing now and then; the generators fill the logs
                    // again.
                    if (i % 96 == 7) {
                        hr = i % 192 == 7 ? accessor->ClearAllLogs(&sync) : accessor->ClearLog(nullptr);
                        STRESS_CHECK(hr == S_OK, "clear " + Hex(hr));
                    } else if (i % 96 == 55) {
                        hr = accessor->ClearLog(&async);
                        STRESS_CHECK(hr == S_OK, "async clear " + Hex(hr));
                        ++asyncAccepted;
                    } else {
                        collect();
                    }
                    break;
                case 8: {
                    ULONG cookie = 0;
                    hr = subscribe->Subscribe(i % 2 ? &sync : nullptr, &rep, &cookie);
                    STRESS_CHECK(hr == S_OK, "subscribe " + Hex(hr));
                    std::this_thread::yield();
                    if (SUCCEEDED(hr)) {
                        hr = subscribe->Unsubscribe(nullptr, cookie);
                        STRESS_CHECK(hr == S_OK, "unsubscribe " + Hex(hr));
                    }
                    ++counters.subscriptions;
                    break;
                }
                case 9: {
                    // Failures on purpose, so that error texts are written
                    // and read while everything else runs.
                    hr = accessor->GetNumberOfEvents(nullptr, nullptr);
                    STRESS_CHECK(hr == E_POINTER, "null out-pointer " + Hex(hr));
                    OrvVariant bad;
                    bad.get()->vt = VT_I4;
                    hr = accessor->UnpackNumberOfEvents(bad.get(), &n);
                    STRESS_CHECK(hr == E_FAIL, "unpack of a VT_I4 " + Hex(hr));
                    OrvVariant seq;
                    seq.get()->vt = VT_BSTR;
                    seq.get()->bstrVal = SysAllocString(L"-SeqNo 4294967295");
                    ULONG s = 0;
                    hr = accessor->UnpackSequenceNumber(seq.get(), &s);
                    STRESS_CHECK(hr == S_OK && s == 4294967295u, "sequence number " + Hex(hr));
                    STRESS_CHECK(IsAcceptableErrorText(accessor.get()), "a torn error text");
                    break;
                }
                case 10: {
                    OrvVariant text;
                    text.get()->vt = VT_BSTR;
                    text.get()->bstrVal = SysAllocString(kClientText);
                    hr = base->SetLastErrorInfo(text.get());
                    STRESS_CHECK(hr == S_OK, "SetLastErrorInfo " + Hex(hr));
                    STRESS_CHECK(IsAcceptableErrorText(accessor.get()), "a torn error text");
                    break;
                }
                default:
                    collect();
                    break;
            }
            ++counters.requests;
        }
        // Every asynchronous request is answered once.
        const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (answered < asyncAccepted && std::chrono::steady_clock::now() < wait) {
            collect();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        STRESS_CHECK(answered == asyncAccepted,
                     std::to_string(asyncAccepted - answered) + " asynchronous requests unanswered");
        subscribe.reset();
        base.reset();
        // The helper may still hold the sink and the box for a moment after
        // the last answer.
        const auto released = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((sink.refs != 1 || box->References() != 1) &&
               std::chrono::steady_clock::now() < released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        STRESS_CHECK(sink.refs == 1, "a subscription sink is still held");
        STRESS_CHECK(box->References() == 1, "a callback is still held");
    }

    // Moves the accessor between the two logs, and tries the moves that
    // must be refused.
    void Rebinder(std::chrono::steady_clock::time_point until) {
        OrvBstr a = OrvBstr::Copy(kLogA), b = OrvBstr::Copy(kLogB);
        OrvBstr other = OrvBstr::Copy(kOtherController), bad = OrvBstr::Copy(L"/stress/EVENTLOGS");
        for (long i = 0; i < kMinimumRounds || std::chrono::steady_clock::now() < until; ++i) {
            HRESULT hr;
            switch (i % 8) {
                case 6:
                    hr = accessor->Init(other.get());
                    STRESS_CHECK(hr == E_INVALIDARG, "moved to another controller " + Hex(hr));
                    break;
                case 7:
                    hr = accessor->Init(bad.get());
                    STRESS_CHECK(hr == E_INVALIDARG, "bound to a bad URL " + Hex(hr));
                    break;
                default:
                    hr = accessor->Init(i % 2 ? a.get() : b.get());
                    STRESS_CHECK(hr == S_OK, "rebinding " + Hex(hr));
                    break;
            }
            ++counters.rebindings;
        }
    }

    // Takes enumerators that other threads got, clones each, and walks the
    // clone and the original.
    // Goes on while request threads may still hand out enumerators.
    bool Producing(std::chrono::steady_clock::time_point until) const {
        return std::chrono::steady_clock::now() < until || mixersRunning.load() > 0;
    }

    void Walker(std::chrono::steady_clock::time_point until) {
        while (Producing(until)) {
            OrvComPtr<IEnumEvents> e = enumerators.Pop();
            if (!e) {
                std::this_thread::yield();
                continue;
            }
            OrvComPtr<IOrvEnumInternal> internal;
            ULONG n = 0;
            if (SUCCEEDED(e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) {
                internal->GetElems(&n, nullptr);
            }
            OrvComPtr<IEnumEvents> clone;
            HRESULT hr = e->Clone(clone.put());
            STRESS_CHECK(hr == S_OK && clone, "clone " + Hex(hr));
            e.reset();  // the clone outlives its source
            if (clone) {
                const std::wstring fault = orvcheck::EnumeratorFault(clone.get(), n);
                STRESS_CHECK(fault.empty(), orvcheck::Printable(fault));
                ++counters.clonesWalked;
            }
            ++counters.enumeratorsWalked;
        }
    }

    // References taken and given back from many threads at once.
    void ReferenceStorm(int kind, std::chrono::steady_clock::time_point until) {
        for (long i = 0; kind == 2 ? Producing(until)
                                   : i < kMinimumRounds || std::chrono::steady_clock::now() < until;
             ++i) {
            if (kind == 0) {
                IOrvEventLog* a = accessor.get();
                for (int k = 0; k < 64; ++k) STRESS_CHECK(a->AddRef() >= 2, "accessor AddRef");
                for (int k = 0; k < 64; ++k) STRESS_CHECK(a->Release() >= 1, "accessor Release");
                OrvComPtr<IUnknown> identity;
                STRESS_CHECK(SUCCEEDED(a->QueryInterface(IID_IUnknown, identity.put_void())), "QI");
            } else if (kind == 1) {
                for (int k = 0; k < 16; ++k) factory->AddRef();
                for (int k = 0; k < 16; ++k) factory->Release();
                STRESS_CHECK(factory->LockServer(TRUE) == S_OK, "LockServer");
                OrvComPtr<IOrvEventLog> created;
                const HRESULT hr = factory->CreateInstance(nullptr, IID_IOrvEventLog, created.put_void());
                STRESS_CHECK(hr == S_OK, "CreateInstance " + Hex(hr));
                STRESS_CHECK(factory->LockServer(FALSE) == S_OK, "LockServer");
            } else {
                OrvComPtr<IEnumEvents> e = enumerators.Pop();
                if (!e) {
                    std::this_thread::yield();
                    continue;
                }
                // Other references to the same enumerator from this thread
                // and through its second interface.
                OrvComPtr<IOrvEnumInternal> internal;
                e->QueryInterface(IID_IOrvEnumInternal, internal.put_void());
                for (int k = 0; k < 32; ++k) {
                    e->AddRef();
                    if (internal) internal->AddRef();
                }
                for (int k = 0; k < 32; ++k) {
                    if (internal) internal->Release();
                    STRESS_CHECK(e->Release() >= 1, "enumerator Release");
                }
                enumerators.Push(std::move(e));  // walked by a walker later
            }
            ++counters.referenceStorms;
        }
    }

    orvrel::ServerUnderTest server;
    OrvComPtr<IClassFactory> factory;
    OrvComPtr<IOrvEventLog> accessor;
    EnumeratorQueue enumerators;
    std::atomic<int> mixersRunning{0};
    Counters counters;
    orvcheck::LiveBlocks blocksAtStart;
};

TEST_F(Stress, SixteenThreadsOnOneAccessor) {
    const int seconds = StressSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(seconds);

    // Roles: 10 request mixers, 1 rebinder, 2 walkers of other threads'
    // enumerators, 3 reference storms (on the accessor, the class factory and
    // queued enumerators, which the storm hands on to the walkers).
    std::vector<std::thread> threads;
    mixersRunning = 10;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, until] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (t < 10) {
                RequestMix(t, until);
                --mixersRunning;
            } else if (t == 10) {
                Rebinder(until);
            } else if (t < 13) {
                Walker(until);
            } else {
                ReferenceStorm(t - 13, until);
            }
            CoUninitialize();
        });
    }
    for (std::thread& t : threads) t.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(0, g_faults.Count()) << g_faults.First();

    // What the threads left: the queued enumerators, then the accessor.
    enumerators.Clear();
    server.Control()->StopGenerator(nullptr);
    EXPECT_EQ(2u, accessor->AddRef()) << "references of the accessor are left";
    EXPECT_EQ(1u, accessor->Release());
    EXPECT_EQ(0u, accessor.detach()->Release());
    // The module's own reference to its cached factory, and ours.
    factory->AddRef();
    EXPECT_EQ(2u, factory->Release()) << "references of the class factory are left";
    factory.reset();
    // Asynchronous answers are freed on the simulator's threads.
    const auto freed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (orvcheck::LiveBlocks::Now() != blocksAtStart && std::chrono::steady_clock::now() < freed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(orvcheck::LiveBlocks::Now() == blocksAtStart)
        << orvcheck::LiveBlocks::Now().bstrs - blocksAtStart.bstrs << " strings and "
        << orvcheck::LiveBlocks::Now().taskMemory - blocksAtStart.taskMemory
        << " task-memory blocks left";

    std::printf("stress: %ld operations completed in %.1f s by %d threads on one accessor (%ls)\n",
                counters.Total(), elapsed, kThreads, server.Description().c_str());
    std::printf("  requests %ld, asynchronous answers %ld, client unpacks %ld, rebindings %ld,\n"
                "  subscriptions %ld, enumerators walked %ld (clones %ld), reference storms %ld\n",
                counters.requests.load(), counters.asyncAnswers.load(), counters.unpacks.load(),
                counters.rebindings.load(), counters.subscriptions.load(),
                counters.enumeratorsWalked.load(), counters.clonesWalked.load(),
                counters.referenceStorms.load());
}

}  // namespace
