/*
 * Decides which injected fault, if any, a request runs into, and holds the names that faults can
 * be given for.
 */
#include "simulator/OrvSimFaults.h"

namespace orvsim {

namespace {
const wchar_t* const kRequestItems[] = {L"NoOfEvents", L"BufSize", L"ClearLog", L"Log"};
const wchar_t* const kMethodItems[] = {L"ChangeCount", L"ExecuteUnsubscribe", L"CreateHelper"};
}  // namespace

// Repeats the two arrays above by hand for messages; change them together.
const wchar_t kFaultItemList[] =
    L"NoOfEvents, BufSize, ClearLog, Log, ChangeCount, ExecuteUnsubscribe and CreateHelper";

bool IsRequestItem(std::wstring_view item) {
    for (const wchar_t* known : kRequestItems) {
        if (item == known) return true;
    }
    return false;
}

bool IsFaultItem(std::wstring_view item) {
    if (IsRequestItem(item)) return true;
    for (const wchar_t* known : kMethodItems) {
        if (item == known) return true;
    }
    return false;
}

std::optional<Fault> Faults::Take(const std::wstring& controller, std::wstring_view item) {
    auto hit = faults_.end();
    // The loop goes on after a hit so that later waiting faults count this request too. With
    // waiting at 2, two requests pass and the third hits.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->item != item || (!it->anyController && it->controller != controller)) continue;
        if (it->waiting > 0) {
            --it->waiting;
        } else if (hit == faults_.end()) {
            hit = it;
        }
    }
    if (hit == faults_.end()) return std::nullopt;
    // Copied before the erase, which would leave hit invalid. A remaining of 0 matches neither
    // branch, so that fault stays until cleared.
    Fault taken = *hit;
    if (hit->remaining == 1) {
        faults_.erase(hit);
    } else if (hit->remaining > 1) {
        --hit->remaining;
    }
    return taken;
}

}  // namespace orvsim
