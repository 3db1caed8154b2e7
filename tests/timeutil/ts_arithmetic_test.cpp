// The timespec arithmetic: carries, borrows, floors, truncation and saturation.
#include <gtest/gtest.h>

#include <cmath>

#include "time_fields.h"
#include "ts_util.h"

namespace {

// Runs tables of inputs through the timespec functions and compares both fields of each result
// with a written-out pair. Creating, adding and subtracting share this ceiling: a result whose
// seconds would pass the largest 64-bit value becomes this pair instead of wrapping round. The
// arithmetic does not repair a sub-second count of a second or more in its operands, and some
// cases pin down what then comes out.
const Fields kLargest{kMax, 999'999'999};

// Whole seconds in the nanoseconds are carried, so 7 s and 3'999'999'999 ns give 10 s and
// 999'999'999 ns. Negative seconds become zero before the carry: -3 s with 1'500'000'000 ns gives
// 1.5 s. A carry that lands exactly on kMax is still kept as it is; one second more saturates.
TEST(TsArithmetic, Create) {
    const struct {
        int64_t seconds, nanoseconds;
        Fields want;
    } cases[] = {
        {0, 2'500'000'000, {2, 500'000'000}},
        {7, 3'999'999'999, {10, 999'999'999}},
        {1, 1'000'000'000, {2, 0}},
        {1, 999'999'999, {1, 999'999'999}},
        {5, -1, {5, 0}},  // dropped, not borrowed
        {-3, 1'500'000'000, {1, 500'000'000}},
        {-1, -1, {0, 0}},
        {0, kMax, {9'223'372'036, 854'775'807}},
        {kMax - 1, 1'000'000'000, {kMax, 0}},
        {kMax, 999'999'999, kLargest},
        {kMax, 1'000'000'000, kLargest},
        {kMax - 5, kMax, kLargest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(tsCreate(c.seconds, c.nanoseconds)), c.want)
            << c.seconds << ", " << c.nanoseconds;
}

// 9223372036854774784 is the largest double below 2^63; the next one is 2^63 itself, which no
// longer fits the seconds. NaN and negative values give zero.
TEST(TsArithmetic, CreateF) {
    const struct {
        double seconds;
        Fields want;
    } cases[] = {
        {2.7, {2, 700'000'000}},
        {123.456789, {123, 456'789'000}},
        {1.000001, {1, 999}},  // stored below its written value; truncation loses a unit
        {3.999999, {3, 999'998'999}},
        {0.000000001, {0, 1}},
        {0.0000000001, {0, 0}},
        {std::nextafter(1.0, 0.0), {0, 999'999'999}},
        {-0.5, {0, 0}},
        {-0.0, {0, 0}},
        {-kInf, {0, 0}},
        {kNaN, {0, 0}},
        {9223372036854774784.0, {9'223'372'036'854'774'784, 0}},
        {kTwoTo63, kLargest},
        {1e19, kLargest},
        {kInf, kLargest},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(tsCreateF(c.seconds)), c.want) << c.seconds;
}

// Two counts of 1'500'000'000 add up to 3'000'000'000, of which one second is carried and
// 2'000'000'000 stay behind.
TEST(TsArithmetic, Add) {
    const struct {
        Fields a, b, want;
    } cases[] = {
        {{1, 600'000'000}, {2, 700'000'000}, {4, 300'000'000}},
        {{0, 999'999'999}, {0, 999'999'999}, {1, 999'999'998}},
        {{5, 999'999'999}, {0, 1}, {6, 0}},
        {{0, 1'500'000'000}, {0, 1'500'000'000}, {1, 2'000'000'000}},  // one carry only
        {{kMax, 0}, {1, 0}, kLargest},
        {{kMax, 500'000'000}, {0, 500'000'000}, kLargest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(tsAdd(ts(c.a), ts(c.b))), c.want) << c.a.first << "+" << c.b.first;
}

// In 5 s 100 ns minus 4 s 200 ns the borrow leaves 0 s and 1'000'000'100 - 200 = 999'999'900 ns.
// Subtracting a negative time can overflow as well, hence the ceiling in the last case.
TEST(TsArithmetic, SubtractBorrowsOnceAndFloorsAtZero) {
    const struct {
        Fields a, b, want;
    } cases[] = {
        {{12, 250'000'000}, {10, 750'000'000}, {1, 500'000'000}},
        {{5, 100}, {4, 200}, {0, 999'999'900}},
        {{10, 0}, {9, 999'999'999}, {0, 1}},
        {{5, 600}, {5, 500}, {0, 100}},
        {{3, 0}, {5, 0}, {0, 0}},
        {{5, 400}, {5, 500}, {0, 0}},
        {{5, 500}, {5, 500}, {0, 0}},
        {{kMax, 0}, {-1, 0}, kLargest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(tsSubtract(ts(c.a), ts(c.b))), c.want)
            << c.a.first << "," << c.a.second << " - " << c.b.first << "," << c.b.second;
}

// 10 s against 1 s must give 1, not the difference 9. The last case would overflow if the seconds
// were subtracted to compare them.
TEST(TsArithmetic, CompareGivesOnlyMinusOneZeroOrOne) {
    const struct {
        Fields a, b;
        int want;
    } cases[] = {
        {{1, 5}, {1, 7}, -1},
        {{2, 0}, {1, 999'999'999}, 1},
        {{1, 5}, {1, 5}, 0},
        {{1, 1'500'000'000}, {2, 0}, -1},  // the seconds decide first, unnormalised
        {{10, 0}, {1, 0}, 1},
        {{1, 0}, {1, 999'999'999}, -1},
        {{-kMax, 0}, {kMax, 0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tsCompare(ts(c.a), ts(c.b)), c.want) << c.a.first << "," << c.a.second;
}

// Exact equality is meant here: dividing 3 by 1e9 rounds to the same double as the literal 3e-9.
TEST(TsArithmetic, FloatIsATrueDivision) {
    const struct {
        Fields t;
        double want;
    } cases[] = {
        {{1, 500'000'000}, 1.5},   {{0, 25'000'000}, 0.025}, {{1, 1}, 1.000000001},
        {{-1, 500'000'000}, -0.5}, {{0, 3}, 3e-9},  // 3 * (1 / 1e9) is one unit off
    };
    for (const auto& c : cases)
        EXPECT_EQ(tsFloat(ts(c.t)), c.want) << c.t.first << "," << c.t.second;
}

}  // namespace
