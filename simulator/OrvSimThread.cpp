#include "simulator/OrvSimThread.h"

#include <atomic>

namespace orvsim {

namespace {
std::atomic<long> g_liveThreads{0};
}

long LiveThreads() { return g_liveThreads.load(); }

bool StartThread(std::vector<std::thread>& threads, std::shared_ptr<void> owner,
                 std::function<void()> body) {
    ++g_liveThreads;
    try {
        threads.emplace_back([owner = std::move(owner), body = std::move(body)]() mutable {
            body();
            // The owner goes before the thread counts as ended: when this is
            // the last reference, the state is gone once LiveThreads() says so.
            body = nullptr;
            owner.reset();
            --g_liveThreads;
        });
    } catch (...) {  // no thread (std::system_error) or no room to keep it
        --g_liveThreads;
        return false;
    }
    return true;
}

void EndThreads(std::vector<std::thread>& threads) {
    const std::thread::id self = std::this_thread::get_id();
    for (std::thread& thread : threads) {
        if (!thread.joinable()) continue;
        if (thread.get_id() == self) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

}  // namespace orvsim
