// Where a test double goes when its last reference is released: it is kept
// until the process ends, so that a call through a reference released too
// early reaches an object that reports it as a test failure, rather than
// freed memory that crashes the whole test executable.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace orvtest {

template <class Double>
void KeepReleasedUntilExit(Double* released) {
    static std::mutex lock;
    static std::vector<std::unique_ptr<Double>> kept;
    std::lock_guard<std::mutex> guard(lock);
    kept.emplace_back(released);
}

}  // namespace orvtest
