/*
 * Decides whether an event that was read gets printed: it must pass the type, time, domain and
 * number filters together, and a filter left unset lets everything through.
 */
#include "tools/orvlog/cli/OrvlogSelection.h"

namespace orvlog {

bool TypeFilter::Passes(OrvElogType type) const {
    switch (type) {
        case ElogError: return error;
        case ElogWarning: return warning;
        case ElogStateChange: return state;
        // Every value other than the three above lands here, also one the enum does not name.
        default: return untyped;
    }
}

bool NumberSet::Contains(ULONG value) const {
    if (ranges.empty()) return true;
    for (const Range& range : ranges) {
        // Both ends belong to the range: 10-20 takes 10 and 20 but not 21.
        if (value >= range.low && value <= range.high) return true;
    }
    return false;
}

bool Selects(const Options& options, const EventView& event) {
    if (!options.types.Passes(event.type)) return false;
    if (options.since || options.until) {
        const TimeUnits stamp = UnitsOf(event.time);
        if (options.since && stamp < *options.since) return false;
        if (options.until && stamp > *options.until) return false;
    }
    return options.domains.Contains(event.domain) && options.numbers.Contains(event.number);
}

// A filter added to Selects must be added here too.
bool SelectsEverything(const Options& options) {
    return options.types.PassesAll() && !options.since && !options.until &&
           options.domains.Everything() && options.numbers.Everything();
}

}  // namespace orvlog
