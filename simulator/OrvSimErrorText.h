// The error text of a simulator object: the text of its last failure.
//
// One helper serves every client of its controller, on any thread, and a
// client asks for the text right after its own call failed. So the text is
// kept per thread: a thread reads the text of its own last failure, and a
// thread that has had none reads the object's last failure of any thread.
#pragma once

#include "platform/OrvPlatform.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvsim {

class ErrorText {
public:
    void Set(std::wstring text);
    // False when the object has never failed.
    bool Get(std::wstring* text) const;

private:
    // Threads come and go; the texts of the most recent ones are kept.
    static constexpr std::size_t kThreadsKept = 64;

    mutable std::mutex mutex_;
    std::vector<std::pair<DWORD, std::wstring>> byThread_;  // most recent last
    std::wstring last_;
    bool any_ = false;
};

}  // namespace orvsim
