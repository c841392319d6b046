#include "simulator/OrvSimFaults.h"

namespace orvsim {

std::optional<Fault> Faults::Take(const std::wstring& controller, std::wstring_view item) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->item != item || (!it->anyController && it->controller != controller)) continue;
        Fault hit = *it;
        if (it->remaining == 1) {
            faults_.erase(it);
        } else if (it->remaining > 1) {
            --it->remaining;
        }
        return hit;
    }
    return std::nullopt;
}

}  // namespace orvsim
