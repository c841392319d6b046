// Faults injected through the control interface or the fault plan of the
// environment (OrvSimFaultPlan.h): which requests they hit, from which one
// on and for how many. No lock: the owner serialises every call.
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
    ULONG waiting = 0;    // requests for the item that pass before the first hit
    // A slow answer rather than a failure: the real answer, this many
    // milliseconds late (for request items only; kind and hr do not count).
    ULONG slowMs = 0;
};

// The items a fault can be injected for: the request items and the names
// of the methods that have none.
bool IsFaultItem(std::wstring_view item);
// The request items, the ones that a slow answer can delay.
bool IsRequestItem(std::wstring_view item);
extern const wchar_t kFaultItemList[];  // "NoOfEvents, BufSize, ... and CreateHelper"

class Faults {
public:
    void Add(Fault fault) { faults_.push_back(std::move(fault)); }
    void Clear() { faults_.clear(); }
    // The first fault, in the order of injection, that matches the request
    // and is no longer waiting; it is used up by one request when it was
    // given a count. Every fault still waiting for the item counts the
    // request.
    std::optional<Fault> Take(const std::wstring& controller, std::wstring_view item);

private:
    std::vector<Fault> faults_;
};

}  // namespace orvsim
