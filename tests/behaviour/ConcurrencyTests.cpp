// Many requests on one accessor at once while another thread binds it for
// the first time or moves it between two logs of the same controller.
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace orvtest;

namespace {

TEST(Concurrency, RequestsWhileRebinding) {
    FakeConnection connection;
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 3"));
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvBstr logA = OrvBstr::Copy(L"/c1/EVENTLOGS/A");
    OrvBstr logB = OrvBstr::Copy(L"/c1/EVENTLOGS/B");
    ASSERT_EQ(S_OK, accessor->Init(logA.get()));

    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    std::atomic<bool> done{false};
    std::atomic<int> wrongResults{0};
    auto callback = RecordingCallback::Create();

    std::thread rebinder([&] {
        ComThread com;
        for (int i = 0; !done.load(); ++i) {
            if (accessor->Init(i % 2 ? logA.get() : logB.get()) != S_OK) ++wrongResults;
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            ComThread com;
            GUID callbackIid = IID_IOrvEventCallback;
            OrvInParams async = {&callbackIid, callback.get(), Async, 0, 0, 0, 0};
            OrvInParams sync = {&callbackIid, callback.get(), Sync, 0, 0, 0, 0};
            for (int i = 0; i < kRounds; ++i) {
                OrvInParams* rip = (i + t) % 2 ? &sync : &async;
                LONG n = 0;
                if (accessor->GetNumberOfEvents(rip, &n) != S_OK) ++wrongResults;
                if (rip == &sync && n != 3) ++wrongResults;
                if (accessor->GetLogBufferSize(rip, &n) != S_OK) ++wrongResults;
                if (accessor->ClearLog(rip) != S_OK) ++wrongResults;
                if (accessor->ClearAllLogs(rip) != S_OK) ++wrongResults;
                // A failure now and then, so that error texts are written
                // and read while requests run.
                if (accessor->GetNumberOfEvents(&sync, nullptr) != E_POINTER) ++wrongResults;
                ErrorTextOf(accessor.get());
            }
        });
    }
    for (auto& w : workers) w.join();
    done = true;
    rebinder.join();

    EXPECT_EQ(0, wrongResults.load());
    const auto calls = connection.Calls();
    EXPECT_EQ(static_cast<size_t>(kThreads * kRounds * 4), calls.size());
    for (const auto& call : calls) {
        if (call.item == L"ClearLog" && call.url == L"/c1/EVENTLOGS") continue;
        ASSERT_TRUE(call.url == L"/c1/EVENTLOGS/A" || call.url == L"/c1/EVENTLOGS/B")
            << Narrow(call.url);
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kRounds), callback->Results().size());
    EXPECT_EQ(1, connection.CreateHelperCalls());
}

// Requests that run while the first Init is under way either find the object
// unbound or find its helper: the binding is published only after the helper
// is stored. (Published the other way round, a request may read the helper
// while Init writes it, which ThreadSanitizer reports, or read it null.)
TEST(Concurrency, RequestsDuringTheFirstInit) {
    FakeConnection connection;
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 3"));
    constexpr int kThreads = 4;
    std::atomic<int> spinning{0};
    // The connection answers only once every requester is under way.
    connection.OnCreateHelper([&] {
        while (spinning.load() < kThreads) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    OrvBstr log = OrvBstr::Copy(L"/c1/EVENTLOGS/A");

    std::atomic<int> wrongResults{0};
    std::atomic<int> bound{0};
    std::vector<std::thread> requesters;
    for (int t = 0; t < kThreads; ++t) {
        requesters.emplace_back([&] {
            ComThread com;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            spinning.fetch_add(1);
            for (;;) {
                LONG n = 0;
                const HRESULT hr = accessor->GetNumberOfEvents(nullptr, &n);
                if (hr == S_OK && n == 3) break;
                if (hr != E_ABORT) ++wrongResults;
                if (std::chrono::steady_clock::now() > giveUp) return;
            }
            bound.fetch_add(1);
        });
    }
    EXPECT_EQ(S_OK, accessor->Init(log.get()));
    // Nothing else on this thread until the requesters are done: whatever it
    // did could order its writes before their reads and hide a race.
    for (auto& r : requesters) r.join();
    EXPECT_EQ(0, wrongResults.load());
    EXPECT_EQ(kThreads, bound.load());
    EXPECT_EQ(1, connection.CreateHelperCalls());
}

}  // namespace
