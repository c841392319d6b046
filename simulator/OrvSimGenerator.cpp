/*
 * Posts events at set rates from one thread that serves every log. Start begins that thread on
 * first use, which needs SetOwner to have been called with an owner that is still alive. Run works
 * out under the lock how many events each log is owed and posts them with the lock released;
 * posting_ marks that stretch, and StopOne, StopEvery and Idle go by it.
 */
#include "simulator/OrvSimGenerator.h"

#include "simulator/OrvSimThread.h"

namespace orvsim {

namespace {
// How often the thread looks at the clock; each look posts what is due.
constexpr auto kTick = std::chrono::milliseconds(10);
}  // namespace

HRESULT Generator::Start(const std::wstring& controller, const std::wstring& log,
                         ULONG eventsPerSecond) {
    if (eventsPerSecond < 1 || eventsPerSecond > kMaxGeneratorRate) return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return E_ABORT;
        if (thread_.empty()) {
            std::shared_ptr<void> keep = owner_.lock();
            if (!keep) return E_ABORT;
            if (!StartThread(thread_, std::move(keep), [this] { Run(); })) return E_OUTOFMEMORY;
        }
        Rate& rate = rates_[Key(controller, log)];
        rate.perSecond = eventsPerSecond;
        // Counting restarts from now, so a new rate is not applied to time already past.
        rate.since = Clock::now();
        rate.posted = 0;
    }
    wake_.notify_one();
    return S_OK;
}

bool Generator::StopOne(const std::wstring& controller, const std::wstring& log) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool found = rates_.erase(Key(controller, log)) != 0;
    // A pass may already have counted events for this log, so wait for its end. post_ must not
    // call back here: posting_ is cleared only after it returns.
    idle_.wait(lock, [this] { return !posting_; });
    return found;
}

void Generator::StopEvery() {
    std::unique_lock<std::mutex> lock(mutex_);
    rates_.clear();
    idle_.wait(lock, [this] { return !posting_; });
}

void Generator::Stop() {
    std::vector<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        rates_.clear();
        // Taken out under the lock but ended without it, since Run needs the lock to see stopping_
        // and leave.
        thread.swap(thread_);
    }
    wake_.notify_all();
    EndThreads(thread);
}

bool Generator::Idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rates_.empty() && !posting_;
}

void Generator::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (rates_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !rates_.empty(); });
            continue;
        }
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<Key, ULONGLONG>> due;
        for (auto& [key, rate] : rates_) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - rate.since).count();
            // Measured from the start, not per tick, so fractions are not lost: at 3 per second,
            // 400 ms gives 1200 / 1000 = 1 and 700 ms gives 2. A late tick catches up.
            const ULONGLONG total = ULONGLONG(elapsed) * rate.perSecond / 1000;
            if (total > rate.posted) {
                due.emplace_back(key, total - rate.posted);
                rate.posted = total;
            }
        }
        if (!due.empty()) {
            posting_ = true;
            lock.unlock();
            for (const auto& [key, count] : due) {
                for (ULONGLONG i = 0; i < count; ++i) post_(key.first, key.second);
            }
            lock.lock();
            posting_ = false;
            idle_.notify_all();
        }
        wake_.wait_for(lock, kTick, [this] { return stopping_; });
    }
}

}  // namespace orvsim
