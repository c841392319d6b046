// Time stamps as ISO 8601 UTC text, over the whole range of FILETIME.
#include "tools/orvlog/system/OrvlogTime.h"

#include <gtest/gtest.h>

namespace {

FILETIME Time(unsigned long long units) {
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(units);
    t.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return t;
}

// Seconds since 1970 as the record parser turns them into a FILETIME.
unsigned long long Stamp(unsigned long long seconds) {
    return (seconds + 11644473600ull) * 10000000ull;
}

// One writer for a run of stamps, as a formatter keeps it: each stamp gets
// its own date, also across midnight, back to an earlier day, and after a
// stamp in the same second with a fraction.
TEST(Time, AWriterOfARunOfStampsGivesEachItsOwnText) {
    static const struct {
        unsigned long long units;
        const char* text;
    } run[] = {
        {Stamp(946684799) + 5000000, "1999-12-31T23:59:59.5Z"},
        {Stamp(946684799), "1999-12-31T23:59:59Z"},
        {Stamp(946684800), "2000-01-01T00:00:00Z"},
        {Stamp(946684800 + 86399), "2000-01-01T23:59:59Z"},
        {Stamp(946684799), "1999-12-31T23:59:59Z"},
        {Stamp(951825600) + 1, "2000-02-29T12:00:00.0000001Z"},
        {0, "1601-01-01T00:00:00Z"},
    };
    orvlog::IsoTimeWriter writer(false);
    for (const auto& stamp : run) {
        std::string text = "x";
        writer.Append(&text, stamp.units);
        EXPECT_EQ(std::string("x") + stamp.text, text);
    }
}

TEST(Time, IsoTextInUtc) {
    static const struct {
        unsigned long long units;
        const char* text;
    } cases[] = {
        {0, "1601-01-01T00:00:00Z"},  // a record without "-TimeStamp"
        {59ull * 86400 * 10000000ull, "1601-03-01T00:00:00Z"},  // after February
        {Stamp(0), "1970-01-01T00:00:00Z"},
        {Stamp(1000000000), "2001-09-09T01:46:40Z"},
        {Stamp(951825600), "2000-02-29T12:00:00Z"},
        {Stamp(1735689599), "2024-12-31T23:59:59Z"},
        {Stamp(4294967295ull), "2106-02-07T06:28:15Z"},  // the largest stamp a record holds
        {Stamp(0) + 2500000, "1970-01-01T00:00:00.25Z"},
        {Stamp(0) + 1, "1970-01-01T00:00:00.0000001Z"},
        {0xFFFFFFFFFFFFFFFFull, "60056-05-28T05:36:10.9551615Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, orvlog::IsoTimeUtc(Time(c.units)));
    }
}

}  // namespace

namespace {

// 2024-05-01T08:00:00Z
constexpr unsigned long long kNow = (1714550400ull + 11644473600ull) * 10000000ull;

TEST(Time, BoundsAsOrvlogPrintsThemAndAsPeopleSayThem) {
    static const struct {
        const char* text;
        bool valid;
        unsigned long long units;
    } cases[] = {
        {"2024-05-01T08:00:00Z", true, kNow},
        {"2024-05-01t08:00:00z", true, kNow},
        {"2024-05-01T08:00:00.25Z", true, kNow + 2500000},
        {"2024-05-01T08:00:00.0000001Z", true, kNow + 1},
        {"2024-05-01T10:00:00.5+02:00", true, kNow + 5000000},
        {"now", true, kNow},
        {"2024-05-01T08:00:00.12345678Z", false, 0},
        {"2024-05-01T08:00:00.Z", false, 0},
        {"2024-05-01T08:00.5Z", false, 0},
        {"Now", false, 0},
        {"tomorrow", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned long long units = 0xdeadbeef;
        EXPECT_EQ(c.valid, orvlog::ParseTimeBound(c.text, kNow, &units));
        if (c.valid) {
            EXPECT_EQ(c.units, units);
        }
    }
}

TEST(Time, TodayAndYesterdayAreLocalMidnights) {
    unsigned long long today = 0;
    unsigned long long yesterday = 0;
    ASSERT_TRUE(orvlog::ParseTimeBound("today", kNow, &today));
    ASSERT_TRUE(orvlog::ParseTimeBound("yesterday", kNow, &yesterday));
    const unsigned long long hour = 3600ull * 10000000ull;
    EXPECT_LE(today, kNow);
    EXPECT_LT(kNow - today, 24 * hour);
    EXPECT_EQ(0u, (kNow - today) % (hour / 4));  // a whole quarter hour: every zone's offset
    EXPECT_GE(today - yesterday, 23 * hour);  // a day, give or take a summer hour
    EXPECT_LE(today - yesterday, 25 * hour);
}

}  // namespace
