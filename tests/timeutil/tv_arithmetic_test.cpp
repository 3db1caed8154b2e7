// The timeval arithmetic: the same rules as for timespec, on microseconds.
#include <gtest/gtest.h>

#include <cmath>

#include "time_fields.h"
#include "tv_util.h"

namespace {

// Runs the timeval functions through tables of their own, with a ceiling whose fraction stops at
// 999'999. Creating, adding and subtracting saturate at this pair; comparing and converting to
// double take the fields as they are given, even when the microseconds exceed a second.
const Fields kLargest{kMax, 999'999};

// With kMax microseconds the last six digits stay as the fraction and the rest, 9'223'372'036'854,
// become seconds.
TEST(TvArithmetic, Create) {
    const struct {
        int64_t seconds, microseconds;
        Fields want;
    } cases[] = {
        {0, 2'500'000, {2, 500'000}},  {7, 3'999'999, {10, 999'999}},
        {1, 999'999, {1, 999'999}},    {5, -1, {5, 0}},
        {-3, 1'500'000, {1, 500'000}}, {0, kMax, {9'223'372'036'854, 775'807}},
        {kMax, 1'000'000, kLargest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(tvCreate(c.seconds, c.microseconds)), c.want)
            << c.seconds << ", " << c.microseconds;
}

// 1.000001 is stored slightly below its written value, so its fraction is just under one
// microsecond and is cut to 0.
TEST(TvArithmetic, CreateF) {
    const struct {
        double seconds;
        Fields want;
    } cases[] = {
        {1.000001, {1, 0}},
        {3.999999, {3, 999'998}},
        {std::nextafter(1.0, 0.0), {0, 999'999}},
        {-0.5, {0, 0}},
        {kNaN, {0, 0}},
        {9223372036854774784.0, {9'223'372'036'854'774'784, 0}},
        {kTwoTo63, kLargest},
        {1e19, kLargest},
        {kInf, kLargest},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(tvCreateF(c.seconds)), c.want) << c.seconds;
}

// Each pair is used for both operations. With kMax and -1 the sum is an ordinary kMax - 1, while
// the difference would be kMax + 1 and saturates. In 5 s 100 us minus 4 s 200 us the borrow leaves
// 1'000'100 - 200 = 999'900 us.
TEST(TvArithmetic, AddAndSubtract) {
    const struct {
        Fields a, b, sum, difference;
    } cases[] = {
        {{0, 999'999}, {0, 999'999}, {1, 999'998}, {0, 0}},
        {{0, 1'500'000}, {0, 1'500'000}, {1, 2'000'000}, {0, 0}},  // one carry only
        {{5, 100}, {4, 200}, {9, 300}, {0, 999'900}},
        {{3, 0}, {5, 0}, {8, 0}, {0, 0}},
        {{kMax, 500'000}, {0, 500'000}, kLargest, {kMax, 0}},
        {{kMax, 0}, {-1, 0}, {kMax - 1, 0}, kLargest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fields(tvAdd(tv(c.a), tv(c.b))), c.sum) << c.a.first << "+" << c.b.first;
        EXPECT_EQ(fields(tvSubtract(tv(c.a), tv(c.b))), c.difference)
            << c.a.first << "-" << c.b.first;
    }
}

// 1 s with 1'500'000 us converts to 2.5 yet compares as less than 2 s, because the seconds are
// compared first.
TEST(TvArithmetic, CompareAndFloat) {
    const struct {
        Fields a, b;
        int order;
        double seconds;  // of a
    } cases[] = {
        {{2, 0}, {1, 999'999}, 1, 2.0},
        {{1, 1'500'000}, {2, 0}, -1, 2.5},
        {{1, 1}, {1, 1}, 0, 1.000001},
        {{0, 5}, {0, 6}, -1, 5e-6},  // 5 * (1 / 1e6) is one unit off
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tvCompare(tv(c.a), tv(c.b)), c.order) << c.a.first << "," << c.a.second;
        EXPECT_EQ(tvFloat(tv(c.a)), c.seconds) << c.a.first << "," << c.a.second;
    }
}

}  // namespace
