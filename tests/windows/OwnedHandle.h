// A kernel handle with one owner, closed when the owner goes: a process, a
// thread, a file, a snapshot of the processes.
#pragma once

#include "platform/OrvPlatform.h"

namespace orvtest {

class OwnedHandle {
public:
    // Null or INVALID_HANDLE_VALUE, as the opening call gave it, owns nothing.
    explicit OwnedHandle(HANDLE h = nullptr) : h_(h) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Close(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h) {
        Close();
        h_ = h;
    }

private:
    void Close() {
        if (*this) CloseHandle(h_);
    }

    HANDLE h_;
};

}  // namespace orvtest
