// Text forms, the time of day, calendar breakdown and truncation of time values, in zones given
// as POSIX TZ strings so that no zone database is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "time_fields.h"
#include "ts_c_caller.h"
#include "ts_util.h"
#include "tv_util.h"

namespace {

constexpr const char* kUtc = "UTC0";
// A POSIX TZ offset is what must be added to local time to reach UTC, so -2 lies two hours east:
// 14:05:09 UTC reads 16:05:09.
constexpr const char* kTwoEast = "XXX-2";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr int64_t kJune11 = 1465653909;  // Saturday 2016-06-11 14:05:09 UTC

// TZ belongs to the process and stays set for later tests, so a test whose result depends on the
// zone calls this first. tzset makes the C library take up the new value at once.
void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

TEST(Show, Texts) {
    // A text has 64 bytes with its terminator: 63 characters come back whole, while 64 give an
    // empty text, not a shortened one.
    const std::string fits(63, 'x');
    const std::string tooLong(64, 'x');
    // The fraction is cut, not rounded: 123'456'789 ns shows .123456, and 123'999 us shows .123,
    // as a timeval gets three digits. Excess nanoseconds do not carry: 1'500'000'000 keeps second
    // 09 and shows .500000. -1000 ns is -1 us, padded to six characters with its sign. Seconds
    // beyond the calendar give an empty text.
    const struct {
        const char* zone;
        bool timeval;  // else timespec
        Fields value;
        bool inLocal;
        const char* format;
        const char* want;
    } cases[] = {
        {kUtc, false, {kJune11, 123'456'789}, false, nullptr, "2016-163-14:05:09.123456"},
        {kUtc, false, {kJune11, 999'999'999}, false, nullptr, "2016-163-14:05:09.999999"},
        {kUtc, false, {kJune11, 1'500'000'000}, false, nullptr, "2016-163-14:05:09.500000"},
        {kUtc, false, {kJune11, -1000}, false, nullptr, "2016-163-14:05:09.-00001"},
        {kUtc, false, {kJune11, 123'456'789}, false, "%Y-%j-%H:%M:%S", "2016-163-14:05:09"},
        {kUtc, false, {kJune11, 123'456'789}, true, nullptr, "2016-163-14:05:09.123456"},
        {kTwoEast, false, {kJune11, 123'456'789}, true, nullptr, "2016-163-16:05:09.123456"},
        {kTwoEast, false, {kJune11, 123'456'789}, false, nullptr, "2016-163-14:05:09.123456"},
        {kUtc, false, {kJune11, 0}, false, fits.c_str(), fits.c_str()},
        {kUtc, false, {kJune11, 0}, false, tooLong.c_str(), ""},
        {kUtc, false, {kMax, 0}, false, nullptr, ""},
        {kUtc, true, {kJune11, 123'999}, false, nullptr, "2016-163-14:05:09.123"},
        {kUtc, true, {kJune11, 123'999}, false, "%Y-%j-%H:%M:%S", "2016-163-14:05:09"},
        {kTwoEast, true, {kJune11, 123'999}, true, nullptr, "2016-163-16:05:09.123"},
        {kUtc, true, {kJune11, 0}, false, tooLong.c_str(), ""},
        {kUtc, true, {kMax, 0}, true, nullptr, ""},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        const char* text = c.timeval ? tvShow(tv(c.value), c.inLocal, c.format)
                                     : tsShow(ts(c.value), c.inLocal, c.format);
        EXPECT_STREQ(text, c.want) << (c.timeval ? "tvShow " : "tsShow ") << c.value.second
                                   << " in " << c.zone << (c.inLocal ? " local" : " UTC");
    }
}

// Empty when the rotation from program start is right, else what is wrong; run in a fresh process.
std::string rotationFaults() {
    useZone(kUtc);
    const auto show = [](const char* text) { return tsShow(ts({0, 0}), false, text); };
    const auto at = [](const char* p) { return reinterpret_cast<uintptr_t>(p); };
    std::string faults;
    const char* first = show("one");
    const char* tvFirst = tvShow(tv({0, 0}), false, "tv one");
    const char* second = show("two");
    const char* third = show("three");
    const char* fourth = show("four");
    // The first call writes buffer 1, so the fourth, in buffer 0, lies one buffer before it.
    if (at(second) != at(first) + 64 || at(third) != at(first) + 128 ||
        at(fourth) != at(first) - 64)
        faults += "tsShow does not start at buffer 1; ";
    // Read only after all five calls, so that a later call writing over an earlier text would
    // show.
    if (std::string(first) + second + third + fourth + tvFirst != "onetwothreefourtv one")
        faults += "a text of the four latest calls changed; ";
    // With one counter for both functions the slots would go 1, 2, 3, 0, 1 and then 2 again,
    // putting this text in the slot of "tv one" instead of the next.
    if (at(tvShow(tv({0, 0}), false, "tv two")) != at(tvFirst) + 64)
        faults += "tsShow moved the rotation of tvShow; ";
    if (show("five") != first || std::string(first) != "five")
        faults += "the fifth call does not reuse the buffer of the first; ";
    return faults;
}

// The rotation lasts as long as the process. GoogleTest runs suites whose names end in DeathTest
// before the others, so the child starts with counters that the Show tests have not moved. The
// child exits with 0 either way; a fault shows only as text on standard error.
TEST(ShowDeathTest, BuffersRotateFromBufferOnePerFunction) {
    EXPECT_EXIT(
        {
            fputs(rotationFaults().c_str(), stderr);
            exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string()));
}

// The header compiles as C, and a bool passed from C chooses the zone.
TEST(Show, ServesCCode) {
    useZone(kTwoEast);
    EXPECT_STREQ(c_show_sum({kJune11, 0}, 60.5, false, nullptr), "2016-163-14:06:09.500000");
    EXPECT_STREQ(c_show_sum({kJune11, 0}, 60.5, true, "%H:%M"), "16:06");
}

int64_t microseconds(struct timeval t) {
    return t.tv_sec * 1'000'000 + t.tv_usec;
}

TEST(TimeOfDay, TsTODIsTvTODInNanoseconds) {
    for (int i = 0; i < 100; ++i) {
        // tsTOD is read between two tvTOD calls, so its value must lie between theirs. The bounds
        // are inclusive because all three can fall in the same microsecond.
        const int64_t before = microseconds(tvTOD());
        const struct timespec now = tsTOD();
        const int64_t after = microseconds(tvTOD());
        ASSERT_EQ(now.tv_nsec % 1000, 0);
        const int64_t nowMicroseconds = now.tv_sec * 1'000'000 + now.tv_nsec / 1000;
        ASSERT_LE(before, nowMicroseconds);
        ASSERT_LE(nowMicroseconds, after);
    }
}

// Compares field by field, since a struct tm may hold padding and two tm_zone pointers may differ
// while naming the same zone.
void expectSameRecord(const struct tm& a, const struct tm& b) {
    EXPECT_EQ(a.tm_sec, b.tm_sec);
    EXPECT_EQ(a.tm_min, b.tm_min);
    EXPECT_EQ(a.tm_hour, b.tm_hour);
    EXPECT_EQ(a.tm_mday, b.tm_mday);
    EXPECT_EQ(a.tm_mon, b.tm_mon);
    EXPECT_EQ(a.tm_year, b.tm_year);
    EXPECT_EQ(a.tm_wday, b.tm_wday);
    EXPECT_EQ(a.tm_yday, b.tm_yday);
    EXPECT_EQ(a.tm_isdst, b.tm_isdst);
    EXPECT_EQ(a.tm_gmtoff, b.tm_gmtoff);
    EXPECT_STREQ(a.tm_zone, b.tm_zone);
}

TEST(Breakdown, FillsTheGivenRecordOrItsOwn) {
    useZone(kTwoEast);
    time_t seconds = kJune11;
    struct tm record;
    EXPECT_EQ(tvT2TM(seconds, false, &record), &record);
    expectSameRecord(record, *gmtime(&seconds));
    EXPECT_EQ(tvT2TM(seconds, true, &record), &record);
    expectSameRecord(record, *localtime(&seconds));

    struct tm* own = tvT2TM(seconds, false, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &record);
    // Without a given record tvT2TM fills the same one again, so this call replaces the June
    // breakdown with that of the epoch, 02:00 local time.
    EXPECT_EQ(tvT2TM(0, true, nullptr), own);
    seconds = 0;
    expectSameRecord(*own, *localtime(&seconds));
}

TEST(Breakdown, SecondsBeyondTheCalendarGiveNoRecord) {
    struct tm record {};
    // A marker: a failed breakdown must leave the caller's record as it was. The year of kMax
    // seconds is too large for the int tm_year.
    record.tm_year = 12345;
    EXPECT_EQ(tvT2TM(kMax, false, &record), nullptr);
    EXPECT_EQ(tvT2TM(kMax, true, nullptr), nullptr);
    EXPECT_EQ(record.tm_year, 12345);
}

TEST(Breakdown, TM2TNormalisesTheRecord) {
    useZone(kUtc);
    struct tm record {};
    // January 32, 2016 (months count from 0, years from 1900) becomes Monday, February 1. The -1
    // in tm_isdst leaves it to the conversion whether daylight saving applies.
    record.tm_mday = 32;
    record.tm_year = 116;
    record.tm_isdst = -1;
    EXPECT_EQ(tvTM2T(&record), 1454284800);
    EXPECT_EQ(record.tm_mday, 1);
    EXPECT_EQ(record.tm_mon, 1);
    EXPECT_EQ(record.tm_wday, 1);
}

TEST(Truncate, EveryUnit) {
    // Decades follow tm_year, counted from 1900 and cut toward zero: 2016 is 116 and goes to 110,
    // so 2010, but 1895 is -5 and goes to 0, so 1900. Unit 7 matches no case of truncation and
    // clears only the sub-seconds. kMax has no breakdown and gives -1.
    const struct {
        const char* zone;
        int64_t seconds;
        uint32_t unit;
        int64_t want;
    } cases[] = {
        {kUtc, kJune11, TvDecade, 1262304000},
        {kUtc, kJune11, TvYear, 1451606400},
        {kUtc, kJune11, TvMonth, 1464739200},
        {kUtc, kJune11, TvWeek, 1465084800},  // Sunday 2016-06-05
        {kUtc, kJune11, TvDay, 1465603200},
        {kUtc, kJune11, TvHour, 1465653600},
        {kUtc, kJune11, TvMinute, 1465653900},
        {kUtc, kJune11, 7, kJune11},
        {kUtc, 1456911000, TvWeek, 1456617600},      // into February
        {kUtc, 1451649600, TvWeek, 1451174400},      // into 2015
        {kUtc, -2353708800, TvDecade, -2208988800},  // 1895 up to 1900
        {kUtc, -2669241600, TvDecade, -2524521600},  // 1885 up to 1890
        {kTwoEast, kJune11, TvDay, 1465596000},      // local midnight of the UTC date
        // Wednesday 2016-03-16 is in daylight saving, Sunday 2016-03-13 00:00 not yet; the week's
        // second conversion keeps the first one's flag and so reads the Sunday as EDT.
        {kNewYork, 1458129600, TvWeek, 1457841600},
        {kUtc, kMax, TvMinute, -1},
    };
    for (const auto& c : cases) {
        useZone(c.zone);
        // Each input carries half a second, so every case also checks that tv_usec is cleared,
        // even when the seconds come back as -1.
        EXPECT_EQ(fields(tvTruncate(tv({c.seconds, 500'000}), static_cast<TvUnit>(c.unit))),
                  (Fields{c.want, 0}))
            << c.seconds << " unit " << c.unit << " in " << c.zone;
    }
}

}  // namespace
