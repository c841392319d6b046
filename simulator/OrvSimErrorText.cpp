/*
 * Records failure texts by thread id under one mutex and answers a reader with its own thread's
 * text, or with the latest of any thread.
 */
#include "simulator/OrvSimErrorText.h"

namespace orvsim {

void ErrorText::Set(std::wstring text) {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = byThread_.begin(); it != byThread_.end(); ++it) {
        if (it->first == thread) {
            byThread_.erase(it);
            break;
        }
    }
    // Set re-adds its thread at the back, so the front failed longest ago; once dropped, that
    // thread reads last_ instead.
    if (byThread_.size() >= kThreadsKept) byThread_.erase(byThread_.begin());
    last_ = text;
    any_ = true;
    byThread_.emplace_back(thread, std::move(text));
}

bool ErrorText::Get(std::wstring* text) const {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : byThread_) {
        if (entry.first == thread) {
            *text = entry.second;
            return true;
        }
    }
    if (!any_) return false;
    *text = last_;
    return true;
}

}  // namespace orvsim
