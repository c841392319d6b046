/*
 * Implements the lock and its timed wait on the system's slim primitives on Windows and on the C++
 * library's elsewhere. WaitAtMost gives up the lock while asleep and holds it again on return, so
 * WaitFor tests its condition under the lock.
 */
#include "tools/orvlog/system/OrvlogSlimCondition.h"

namespace orvlog {

#ifdef _WIN32

SlimCondition::Guard::Guard(SlimCondition& condition) : condition_(condition) {
    AcquireSRWLockExclusive(&condition_.lock_);
}

SlimCondition::Guard::~Guard() { ReleaseSRWLockExclusive(&condition_.lock_); }

void SlimCondition::WakeAll() { WakeAllConditionVariable(&changed_); }

void SlimCondition::WaitAtMost(Guard&, std::chrono::milliseconds timeout) {
    // Whether it timed out or not, the caller looks at its condition again.
    constexpr long long kLongest = 0x7FFFFFFF;  // far below INFINITE
    // Capped before the cast, since a DWORD would keep only the low 32 bits of a longer count.
    const long long ms = timeout.count() < kLongest ? timeout.count() : kLongest;
    SleepConditionVariableSRW(&changed_, &lock_, static_cast<DWORD>(ms), 0);
}

#else

SlimCondition::Guard::Guard(SlimCondition& condition)
    : condition_(condition), lock_(condition.mutex_) {}

SlimCondition::Guard::~Guard() = default;

void SlimCondition::WakeAll() { changed_.notify_all(); }

void SlimCondition::WaitAtMost(Guard& guard, std::chrono::milliseconds timeout) {
    changed_.wait_for(guard.lock_, timeout);
}

#endif

}  // namespace orvlog
