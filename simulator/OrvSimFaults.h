// Faults injected through the control interface: which requests they hit
// and for how many requests. No lock: the owner serialises every call.
#pragma once

#include "simulator/IOrvSimControl.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvsim {

struct Fault {
    bool anyController = true;
    std::wstring controller;
    std::wstring item;  // request item, or "ExecuteUnsubscribe" / "CreateHelper"
    OrvSimFaultKind kind = OrvSimFault_MethodFails;
    HRESULT hr = E_FAIL;
    bool hasText = false;
    std::wstring text;
    ULONG remaining = 0;  // requests still to hit; 0: until cleared
};

class Faults {
public:
    void Add(Fault fault) { faults_.push_back(std::move(fault)); }
    void Clear() { faults_.clear(); }
    // The first fault, in the order of injection, that matches the request;
    // it is used up by one request when it was given a count.
    std::optional<Fault> Take(const std::wstring& controller, std::wstring_view item);

private:
    std::vector<Fault> faults_;
};

}  // namespace orvsim
