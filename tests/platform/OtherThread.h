// A call made from a thread other than the test's: what belongs to a thread
// (a critical section's owner, a thread id, an apartment) looks different
// from there.
#pragma once

#include <thread>

namespace orv::test {

// Runs fn on a new thread and waits for it; what fn returned.
template <typename Fn>
auto OnOtherThread(Fn fn) -> decltype(fn()) {
  decltype(fn()) result{};
  std::thread worker([&] { result = fn(); });
  worker.join();
  return result;
}

}  // namespace orv::test
