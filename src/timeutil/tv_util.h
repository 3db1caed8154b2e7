// Helpers on struct timeval (seconds and microseconds), passed and returned by value.
#ifndef TARNWELL_TV_UTIL_H
#define TARNWELL_TV_UTIL_H

#include <stdint.h>
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

// A value is normalised when both fields are non-negative and tv_usec is at most 999,999.
// Seconds that would pass the signed 64-bit range give (INT64_MAX, 999,999).

// (seconds, microseconds), each clamped at 0 first, with every whole second of the microseconds
// carried; normalised.
struct timeval tvCreate(int64_t seconds, int64_t microseconds);
// fSeconds, both parts truncated; (0, 0) below zero and for NaN, (INT64_MAX, 999,999) from 2^63.
struct timeval tvCreateF(double fSeconds);
// time1 + time2 with one carry; normalised for normalised operands.
struct timeval tvAdd(struct timeval time1, struct timeval time2);
// time1 - time2 with one borrow, or (0, 0) when time1 is not later than time2.
struct timeval tvSubtract(struct timeval time1, struct timeval time2);
// -1, 0 or +1 as time1 is before, equal to or after time2: seconds first, fields as they stand.
int tvCompare(struct timeval time1, struct timeval time2);
// Seconds, as a double.
double tvFloat(struct timeval time);

#ifdef __cplusplus
}
#endif

#endif
