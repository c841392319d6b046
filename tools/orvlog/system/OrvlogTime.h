// Event time stamps as ISO 8601 text, and the time bounds of --since and
// --until read from it.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvlog {

// A time as FILETIME counts it: 100 ns units since 1601-01-01 UTC.
using TimeUnits = unsigned long long;
constexpr TimeUnits kUnitsPerSecond = 10000000ull;

inline TimeUnits UnitsOf(const FILETIME& time) {
    return (static_cast<TimeUnits>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
// Now, in the same units.
TimeUnits CurrentUnits();

// "2001-09-09T01:46:40Z". A time stamp with a part of a second gets it as a
// decimal fraction without trailing zeros ("...:40.25Z"). FILETIME counts
// 100 ns units since 1601-01-01 and has no time zone; it is UTC by
// convention, and the record parser stamps controller times so.
std::string IsoTimeUtc(const FILETIME& time);
void AppendIsoTimeUtc(std::string* out, TimeUnits time);
// The same moment in the local time of this machine, with its offset from
// UTC: "2001-09-09T03:46:40+02:00". Where the C library cannot say
// (before 1970), UTC.
void AppendIsoTimeLocal(std::string* out, TimeUnits time);

// The same texts for a run of time stamps, as a log hands them out: the
// date is worked out once a day of the stamps, and the offset of local
// time once a second, not for each stamp.
class IsoTimeWriter {
public:
    explicit IsoTimeWriter(bool localTime) : localTime_(localTime) {}
    void Append(std::string* out, TimeUnits time);

private:
    bool localTime_;
    bool zoneKnown_ = false;
    long long zoneSecond_ = 0;  // seconds since 1970 that zone_ is for
    long long offset_ = 0;      // of local time from UTC, in seconds
    std::string zone_;          // "Z" or "+02:00"
    bool dayKnown_ = false;
    long long day_ = 0;         // days since 1970 of local or UTC time
    std::string dayText_;       // "2001-09-09T"
};

// Reads a --since or --until value: ISO 8601 in UTC ("2024-05-01T08:00:00Z",
// "t" and "z" in lower case too, seconds with up to seven decimals as
// orvlog prints them), with an offset ("...T08:00:00+02:00"), or in local
// time without either ("2024-05-01T08:00", "2024-05-01 08:00:00",
// "2024-05-01" for midnight); relative to now: "-90s", "-30m", "-2h",
// "-7d"; or "now", "today" and "yesterday" (local midnight). False for
// anything else.
bool ParseTimeBound(const std::string& text, TimeUnits now, TimeUnits* time);

}  // namespace orvlog
