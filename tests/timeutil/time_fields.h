// Time values as (seconds, sub-second count) pairs, so tests compare and print both fields at once.
#ifndef TARNWELL_TIME_FIELDS_H
#define TARNWELL_TIME_FIELDS_H

#include <sys/time.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <utility>

using Fields = std::pair<int64_t, int64_t>;

inline Fields fields(struct timespec t) {
    return {t.tv_sec, t.tv_nsec};
}
inline Fields fields(struct timeval t) {
    return {t.tv_sec, t.tv_usec};
}
inline struct timespec ts(Fields f) {
    return {f.first, f.second};
}
inline struct timeval tv(Fields f) {
    return {f.first, f.second};
}

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoTo63 = 9223372036854775808.0;

#endif
