// The live generator: posts events into logs at a set rate, from a thread of
// its own, until stopped. Each log has at most one generator; the events
// continue the log's series (OrvSimHistory.h), stamped with the time they
// are posted.
#pragma once

#include "platform/OrvPlatform.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvsim {

constexpr ULONG kMaxGeneratorRate = 10000;  // events per second

class Generator {
public:
    // Posts one generated event into a log; called without the generator's
    // lock.
    using PostOne = std::function<void(const std::wstring& controller, const std::wstring& log)>;

    explicit Generator(PostOne post) : post_(std::move(post)) {}
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() { Stop(); }

    void SetOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // 1 .. kMaxGeneratorRate events per second; starting a running one again
    // sets its new rate.
    HRESULT Start(const std::wstring& controller, const std::wstring& log, ULONG eventsPerSecond);
    // False when that log has no generator. Once the stop calls return, no
    // event of the stopped generators is posted any more.
    bool StopOne(const std::wstring& controller, const std::wstring& log);
    void StopEvery();
    // Ends the thread.
    void Stop();
    // No generator runs and none is posting.
    bool Idle() const;

private:
    using Clock = std::chrono::steady_clock;
    using Key = std::pair<std::wstring, std::wstring>;
    struct Rate {
        ULONG perSecond = 0;
        Clock::time_point since{};
        ULONGLONG posted = 0;  // since `since`
    };

    void Run();

    PostOne post_;
    std::weak_ptr<void> owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;  // a pass of posting has ended
    std::map<Key, Rate> rates_;
    bool posting_ = false;
    std::vector<std::thread> thread_;
    bool stopping_ = false;
};

}  // namespace orvsim
