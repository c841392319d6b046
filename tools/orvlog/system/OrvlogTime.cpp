#include "tools/orvlog/system/OrvlogTime.h"

#include "tools/orvlog/system/OrvlogNumberText.h"

#include <chrono>
#include <ctime>

namespace orvlog {

namespace {

constexpr long long kSecondsPerDay = 86400;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr long long kSecondsFrom1601To1970 = 11644473600ll;

struct CivilDate {
    long long year;
    unsigned month;
    unsigned day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01, by eras of
// 400 years (146097 days) that start on 1 March, so that the leap day is the
// last day of a year.
CivilDate DateOfDay(long long days) {
    days += 719468;  // 0000-03-01 to 1970-01-01
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    CivilDate date;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    date.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    date.year = static_cast<long long>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

// The inverse: days from 1970-01-01 to a date.
long long DayOfDate(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// "YYYY-MM-DDT" of a day counted from 1970-01-01.
void AppendCivilDay(std::string* out, long long day) {
    const CivilDate date = DateOfDay(day);
    AppendZeroPadded(out, static_cast<unsigned long long>(date.year), 4);
    out->push_back('-');
    AppendZeroPadded(out, date.month, 2);
    out->push_back('-');
    AppendZeroPadded(out, date.day, 2);
    out->push_back('T');
}

// value (below 100) as two digits at to.
void WriteTwoDigits(char* to, unsigned value) {
    to[0] = static_cast<char>('0' + value / 10);
    to[1] = static_cast<char>('0' + value % 10);
}

// The fraction of a second in units, as decimals without trailing zeros;
// nothing for a whole second.
void AppendFraction(std::string* out, unsigned long fraction) {
    if (fraction == 0) return;
    unsigned digits = 7;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    out->push_back('.');
    AppendZeroPadded(out, fraction, digits);
}

bool LocalCalendar(std::time_t t, std::tm* local) {
#ifdef _WIN32
    return localtime_s(local, &t) == 0;
#else
    return localtime_r(&t, local) != nullptr;
#endif
}

// Seconds east of UTC of local time at t; false when unknown.
bool LocalOffset(long long secondsSince1970, long long* offset) {
    if (secondsSince1970 < 0) return false;
    std::tm local = {};
    if (!LocalCalendar(static_cast<std::time_t>(secondsSince1970), &local)) return false;
    const long long asUtc = DayOfDate(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                      static_cast<unsigned>(local.tm_mday)) *
                                kSecondsPerDay +
                            local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    *offset = asUtc - secondsSince1970;
    return true;
}

// A small reader over the text of a time bound.
struct Reader {
    const std::string& text;
    std::size_t at = 0;

    bool Done() const { return at == text.size(); }
    bool Take(char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool Digits(unsigned count, long long* value) {
        long long v = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
            v = v * 10 + (text[at++] - '0');
        }
        *value = v;
        return true;
    }
};

bool ParseRelative(const std::string& text, TimeUnits now, TimeUnits* time) {
    // "-<n><unit>"
    if (text.size() < 3 || text[0] != '-') return false;
    unsigned long long n = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + static_cast<unsigned long long>(text[i] - '0');
        if (n > 100000000ull) return false;  // about 3 years in seconds: plenty
    }
    unsigned long long unit = 0;
    switch (text.back()) {
        case 's': unit = 1; break;
        case 'm': unit = 60; break;
        case 'h': unit = 3600; break;
        case 'd': unit = 86400; break;
        default: return false;
    }
    const TimeUnits back = n * unit * kUnitsPerSecond;
    *time = back > now ? 0 : now - back;
    return true;
}


}  // namespace

TimeUnits CurrentUnits() {
    const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<TimeUnits>(since1970.count()) * 10 +
           static_cast<TimeUnits>(kSecondsFrom1601To1970) * kUnitsPerSecond;
}

void AppendIsoTimeUtc(std::string* out, TimeUnits time) {
    IsoTimeWriter(false).Append(out, time);
}

std::string IsoTimeUtc(const FILETIME& time) {
    std::string text;
    AppendIsoTimeUtc(&text, UnitsOf(time));
    return text;
}

void AppendIsoTimeLocal(std::string* out, TimeUnits time) {
    IsoTimeWriter(true).Append(out, time);
}

void IsoTimeWriter::Append(std::string* out, TimeUnits time) {
    const long long seconds =
        static_cast<long long>(time / kUnitsPerSecond) - kSecondsFrom1601To1970;
    if (!zoneKnown_ || (localTime_ && seconds != zoneSecond_)) {
        // The offset of local time is asked for once a second of the
        // stamps; UTC has none to ask for.
        zoneKnown_ = true;
        zoneSecond_ = seconds;
        zone_.clear();
        offset_ = 0;
        if (localTime_ && LocalOffset(seconds, &offset_)) {
            zone_.push_back(offset_ < 0 ? '-' : '+');
            const long long minutes = (offset_ < 0 ? -offset_ : offset_) / 60;
            AppendZeroPadded(&zone_, static_cast<unsigned long long>(minutes / 60), 2);
            zone_.push_back(':');
            AppendZeroPadded(&zone_, static_cast<unsigned long long>(minutes % 60), 2);
        } else {
            // Where the C library cannot say (before 1970), UTC.
            offset_ = 0;
            zone_.push_back('Z');
        }
    }
    const long long civil = seconds + offset_;
    long long day = civil / kSecondsPerDay;
    long long secondOfDay = civil % kSecondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --day;
    }
    // The stamps of a log come in order, most of a day's on that day: its
    // date is worked out once.
    if (!dayKnown_ || day != day_) {
        dayKnown_ = true;
        day_ = day;
        dayText_.clear();
        AppendCivilDay(&dayText_, day);
    }
    out->append(dayText_);
    char clock[8] = {0, 0, ':', 0, 0, ':', 0, 0};
    WriteTwoDigits(clock, static_cast<unsigned>(secondOfDay / 3600));
    WriteTwoDigits(clock + 3, static_cast<unsigned>(secondOfDay / 60 % 60));
    WriteTwoDigits(clock + 6, static_cast<unsigned>(secondOfDay % 60));
    out->append(clock, sizeof clock);
    AppendFraction(out, static_cast<unsigned long>(time % kUnitsPerSecond));
    out->append(zone_);
}

namespace {

// Local midnight of the day that holds now, days before it.
bool LocalMidnight(TimeUnits now, int daysBefore, TimeUnits* time) {
    const long long seconds =
        static_cast<long long>(now / kUnitsPerSecond) - kSecondsFrom1601To1970;
    std::tm local = {};
    if (seconds < 0 || !LocalCalendar(static_cast<std::time_t>(seconds), &local)) return false;
    local.tm_mday -= daysBefore;  // mktime carries it into the month before
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1)) return false;
    *time = static_cast<TimeUnits>(static_cast<long long>(midnight) + kSecondsFrom1601To1970) *
            kUnitsPerSecond;
    return true;
}

// ",25" or ".25" after the seconds: up to seven digits, the 100 ns units of
// a time stamp; orvlog prints them so.
bool ReadFraction(Reader* r, TimeUnits* units) {
    *units = 0;
    if (!r->Take('.') && !r->Take(',')) return true;
    TimeUnits scale = kUnitsPerSecond;
    unsigned digits = 0;
    while (!r->Done() && r->text[r->at] >= '0' && r->text[r->at] <= '9') {
        if (++digits > 7) return false;
        scale /= 10;
        *units += static_cast<TimeUnits>(r->text[r->at++] - '0') * scale;
    }
    return digits > 0;
}

}  // namespace

bool ParseTimeBound(const std::string& text, TimeUnits now, TimeUnits* time) {
    if (!text.empty() && text[0] == '-') return ParseRelative(text, now, time);
    if (text == "now") {
        *time = now;
        return true;
    }
    if (text == "today") return LocalMidnight(now, 0, time);
    if (text == "yesterday") return LocalMidnight(now, 1, time);

    Reader r{text};
    long long year, month, day, hour = 0, minute = 0, second = 0;
    if (!r.Digits(4, &year) || !r.Take('-') || !r.Digits(2, &month) || !r.Take('-') ||
        !r.Digits(2, &day)) {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1601) return false;
    TimeUnits fraction = 0;
    if (!r.Done()) {
        if (!r.Take('T') && !r.Take('t') && !r.Take(' ')) return false;
        if (!r.Digits(2, &hour) || !r.Take(':') || !r.Digits(2, &minute)) return false;
        if (r.Take(':') && (!r.Digits(2, &second) || !ReadFraction(&r, &fraction))) return false;
        if (hour > 23 || minute > 59 || second > 59) return false;
    }
    const long long day1970 =
        DayOfDate(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A day that the month does not have (2024-02-30) comes back another day.
    const CivilDate check = DateOfDay(day1970);
    if (check.month != static_cast<unsigned>(month) || check.day != static_cast<unsigned>(day)) {
        return false;
    }
    long long seconds = day1970 * kSecondsPerDay + hour * 3600 + minute * 60 + second;

    if (r.Take('Z') || r.Take('z')) {
        // UTC as it stands.
    } else if (!r.Done() && (text[r.at] == '+' || text[r.at] == '-')) {
        const bool east = text[r.at++] == '+';
        long long offsetHours, offsetMinutes;
        if (!r.Digits(2, &offsetHours) || !r.Take(':') || !r.Digits(2, &offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59) {
            return false;
        }
        const long long offset = offsetHours * 3600 + offsetMinutes * 60;
        seconds -= east ? offset : -offset;
    } else if (r.Done()) {
        // Local time: the C library knows the rules of the time zone.
        std::tm local = {};
        local.tm_year = static_cast<int>(year - 1900);
        local.tm_mon = static_cast<int>(month - 1);
        local.tm_mday = static_cast<int>(day);
        local.tm_hour = static_cast<int>(hour);
        local.tm_min = static_cast<int>(minute);
        local.tm_sec = static_cast<int>(second);
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        if (t == static_cast<std::time_t>(-1)) return false;
        seconds = static_cast<long long>(t);
    }
    if (!r.Done()) return false;
    if (seconds < -kSecondsFrom1601To1970) return false;
    *time = static_cast<TimeUnits>(seconds + kSecondsFrom1601To1970) * kUnitsPerSecond + fraction;
    return true;
}

}  // namespace orvlog
