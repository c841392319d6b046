// A connection component whose helper answers every Execute at once with
// the reply "-NoOfEvents 42", and records nothing: what remains of a
// request's time is the accessor's request cycle itself. While an
// ImmediateConnection lives, it is the class registered under
// CLSID_OrvConnection in the calling apartment.
#pragma once

#include "connection/OrvConnection.h"

namespace orvbench {

class ImmediateConnection {
public:
    ImmediateConnection();
    ImmediateConnection(const ImmediateConnection&) = delete;
    ImmediateConnection& operator=(const ImmediateConnection&) = delete;
    ~ImmediateConnection();

    bool Registered() const { return registered_; }

private:
    DWORD cookie_ = 0;
    bool registered_ = false;
};

// The reply text every Execute gets.
extern const OLECHAR kImmediateCountReply[];

}  // namespace orvbench
