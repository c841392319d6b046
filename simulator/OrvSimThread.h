// The simulator's threads. Each one holds its owner (the simulator's shared
// state) while it runs, so that the state outlives a thread that ends it
// from inside a client's callback; such a thread cannot wait for itself and
// is let go instead, to end when it returns from the callback.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace orvsim {

// Threads of the simulator running now in this module.
long LiveThreads();

// Starts body on a new thread, kept in threads. False when the platform
// would not start one.
bool StartThread(std::vector<std::thread>& threads, std::shared_ptr<void> owner,
                 std::function<void()> body);

// Waits for every thread in threads to end, except the calling thread itself.
void EndThreads(std::vector<std::thread>& threads);

}  // namespace orvsim
