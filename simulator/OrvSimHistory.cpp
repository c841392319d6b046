/*
 * Makes up the events of a log by hashing, with no random source, so the same log name and index
 * give the same event content each time. SeedOf turns the name into a seed, Mix spreads seed and
 * index over 32 bits, and MakeEvent cuts the fields from those bits; only the time stamp depends
 * on the current time.
 */
#include "simulator/OrvSimHistory.h"

namespace orvsim {

namespace {

// A well-mixed 32-bit hash of (seed, index), so that neighbouring events
// differ in every field.
ULONG Mix(ULONG seed, ULONG index) {
    // For one seed, different indexes give different hashes, as each step can be undone (odd
    // multipliers, shift with xor).
    ULONG x = seed ^ (index * 0x9E3779B9u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

const wchar_t* const kWords[] = {
    L"two words",       L"motor 1",       L"door open",     L"axis 3 overtemperature",
    L"pressure-low",    L"cycle start",   L"program main",  L"emergency stop released",
    L"tool changed",    L"speed 100%",    L"",              L"-5 mm offset",
};

const OrvElogType kTypes[] = {ElogStateChange, ElogWarning, ElogError};

}  // namespace

Event MakeEvent(ULONG seed, ULONG index, ULONG timeStamp) {
    const ULONG h = Mix(seed, index);
    const ULONG g = Mix(seed ^ 0xA5A5A5A5u, index);
    Event event;
    event.type = kTypes[h % 3];
    event.domain = (h >> 2) % 8;
    // Numbers do not overlap between domains: domain 3 gets 10300 to 10349.
    event.number = 10000 + event.domain * 100 + (h >> 5) % 50;
    event.timeStamp = timeStamp;
    const ULONG arguments = (h >> 11) % 4;
    for (ULONG i = 0; i < arguments; ++i) {
        const ULONG r = Mix(g, i);
        switch (r % 3) {
            case 0:  // eighths are exact in a float, so the text is short
                event.arguments.push_back(Argument::Float(float((r >> 4) % 8000) / 8.0f - 200.0f));
                break;
            case 1:
                // The cast comes before the subtraction, which must be signed to reach -50000 to
                // 49999.
                event.arguments.push_back(Argument::Long(LONG((r >> 4) % 100000) - 50000));
                break;
            default:
                event.arguments.push_back(
                    Argument::String(kWords[(r >> 4) % (sizeof kWords / sizeof kWords[0])]));
                break;
        }
    }
    return event;
}

ULONG SeedOf(std::wstring_view logName) {
    ULONG hash = 2166136261u;  // FNV-1a
    for (wchar_t c : logName) {
        hash ^= static_cast<ULONG>(c);
        hash *= 16777619u;
    }
    return hash;
}

Event HistoryEvent(ULONG seed, ULONG index, ULONG events, ULONG now) {
    // Needs index below events, or the unsigned subtraction wraps. With 10 events, index 9 is
    // stamped now and index 7 two spacings earlier; a time that would fall before 0 becomes 0.
    const ULONGLONG back = ULONGLONG(events - 1 - index) * kHistorySpacingSeconds;
    return MakeEvent(seed, index, now > back ? static_cast<ULONG>(now - back) : 0);
}

std::vector<Event> DefaultHistory(std::wstring_view logName, ULONG now, ULONG events) {
    std::vector<Event> history;
    history.reserve(events);
    const ULONG seed = SeedOf(logName);
    for (ULONG i = 0; i < events; ++i) history.push_back(HistoryEvent(seed, i, events, now));
    return history;
}

}  // namespace orvsim
