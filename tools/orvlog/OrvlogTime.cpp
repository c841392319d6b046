/*
 * Turns a FILETIME into ISO 8601 text by arithmetic alone, without the system's calendar or time
 * zone. IsoTimeUtc splits the count into days, second of the day and fraction, and DateOfDay turns
 * the days into a date.
 */
#include "tools/orvlog/OrvlogTime.h"

#include <cstdio>

namespace orvlog {

namespace {

constexpr unsigned long long kUnitsPerSecond = 10000000ull;
constexpr long long kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr long long kDaysFrom1601To1970 = 134774;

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
    // Rounds down for negative days as well: -1 belongs to era -1, where plain division would give
    // 0.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing. For the last day of an era, 146096, this is (146096
    // - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, five months have 153 days. Day 31 gives month 1, April, and the line below
    // gives day 1.
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    CivilDate date;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    date.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    date.year = static_cast<long long>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

}  // namespace

std::string IsoTimeUtc(const FILETIME& time) {
    const unsigned long long units =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const long long seconds = static_cast<long long>(units / kUnitsPerSecond);
    unsigned long fraction = static_cast<unsigned long>(units % kUnitsPerSecond);
    const long long days = seconds / kSecondsPerDay;
    const long long secondOfDay = seconds % kSecondsPerDay;
    const CivilDate date = DateOfDay(days - kDaysFrom1601To1970);

    char text[64];
    int length = std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", date.year,
                               date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                               secondOfDay % 60);
    if (fraction != 0) {
        int digits = 7;
        // 2500000 becomes 25 with two digits, ".25"; 500000 becomes 5, also with two digits, and
        // the zero padding makes it ".05".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        length += std::snprintf(text + length, sizeof text - length, ".%0*lu", digits, fraction);
    }
    std::snprintf(text + length, sizeof text - length, "Z");
    return text;
}

}  // namespace orvlog
