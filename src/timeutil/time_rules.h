// The arithmetic shared by the timespec and timeval helpers, written once over the sub-second
// unit; ts_util.cpp and tv_util.cpp export it under their plain names.
#ifndef TARNWELL_TIME_RULES_H
#define TARNWELL_TIME_RULES_H

#include <sys/time.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace timeutil {

template <class Time>
struct SubSecond;

template <>
struct SubSecond<timespec> {
    static constexpr int64_t kPerSecond = 1'000'000'000;
    static constexpr auto kField = &timespec::tv_nsec;
};

template <>
struct SubSecond<timeval> {
    static constexpr int64_t kPerSecond = 1'000'000;
    static constexpr auto kField = &timeval::tv_usec;
};

static_assert(std::is_same_v<time_t, int64_t> &&
                  std::is_same_v<decltype(timespec::tv_nsec), int64_t> &&
                  std::is_same_v<decltype(timeval::tv_usec), int64_t>,
              "every field of a time value is a signed 64-bit integer");

constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max();

template <class Time>
constexpr int64_t perSecond = SubSecond<Time>::kPerSecond;

template <class Time>
Time make(int64_t seconds, int64_t subSecond) {
    Time time{};
    time.tv_sec = seconds;
    time.*SubSecond<Time>::kField = subSecond;
    return time;
}

template <class Time>
int64_t subSecond(Time time) {
    return time.*SubSecond<Time>::kField;
}

// Where the seconds would leave the signed 64-bit range, every operation gives this value.
template <class Time>
Time largest() {
    return make<Time>(kMaxSeconds, perSecond<Time> - 1);
}

// The sub-second fields of values that are not normalised may hold anything; wrapping keeps
// their sums defined, and sums of normalised fields never come near wrapping.
inline int64_t wrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrappingSubtract(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

template <class Time>
Time create(int64_t seconds, int64_t subSeconds) {
    // Negative parts are dropped, not borrowed from each other.
    if (seconds < 0) seconds = 0;
    if (subSeconds < 0) subSeconds = 0;
    // One division carries every whole second at once, so a huge count costs no more than a small.
    const int64_t carried = subSeconds / perSecond<Time>;
    if (seconds > kMaxSeconds - carried) return largest<Time>();
    return make<Time>(seconds + carried, subSeconds % perSecond<Time>);
}

template <class Time>
Time createF(double seconds) {
    // 2^63, the first double above the signed 64-bit range.
    constexpr double kSaturation = 9223372036854775808.0;
    if (std::isnan(seconds) || seconds < 0.0) return make<Time>(0, 0);
    if (seconds >= kSaturation) return largest<Time>();
    // Both conversions truncate. The fraction lies below one, and even the largest double below
    // one times the unit stays below the unit, so the result is normalised without a check.
    const auto whole = static_cast<int64_t>(seconds);
    const double fraction = seconds - static_cast<double>(whole);
    return make<Time>(whole, static_cast<int64_t>(fraction * static_cast<double>(perSecond<Time>)));
}

template <class Time>
Time add(Time time1, Time time2) {
    int64_t seconds;
    if (__builtin_add_overflow(time1.tv_sec, time2.tv_sec, &seconds)) return largest<Time>();
    int64_t sub = wrappingAdd(subSecond(time1), subSecond(time2));
    // A single carry: enough for normalised operands, whose sum stays below two units.
    if (sub > perSecond<Time> - 1) {
        if (seconds == kMaxSeconds) return largest<Time>();
        ++seconds;
        sub -= perSecond<Time>;
    }
    return make<Time>(seconds, sub);
}

template <class Time>
int compare(Time time1, Time time2) {
    if (time1.tv_sec != time2.tv_sec) return time1.tv_sec < time2.tv_sec ? -1 : 1;
    const int64_t sub1 = subSecond(time1);
    const int64_t sub2 = subSecond(time2);
    if (sub1 != sub2) return sub1 < sub2 ? -1 : 1;
    return 0;
}

template <class Time>
Time subtract(Time time1, Time time2) {
    if (compare(time1, time2) <= 0) return make<Time>(0, 0);
    int64_t seconds;
    if (__builtin_sub_overflow(time1.tv_sec, time2.tv_sec, &seconds)) return largest<Time>();
    const int64_t sub1 = subSecond(time1);
    const int64_t sub2 = subSecond(time2);
    if (sub1 >= sub2) return make<Time>(seconds, wrappingSubtract(sub1, sub2));
    // time1 is later with fewer sub-second units, so its seconds are strictly greater and the
    // borrow leaves them non-negative.
    return make<Time>(seconds - 1, wrappingSubtract(wrappingAdd(sub1, perSecond<Time>), sub2));
}

template <class Time>
double toFloat(Time time) {
    // A true division: multiplying by the reciprocal of the unit rounds differently.
    return static_cast<double>(subSecond(time)) / static_cast<double>(perSecond<Time>) +
           static_cast<double>(time.tv_sec);
}

}  // namespace timeutil

#endif
