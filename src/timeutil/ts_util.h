// Helpers on struct timespec (seconds and nanoseconds), passed and returned by value. A C header,
// so drivers written in C call them too.
#ifndef TARNWELL_TS_UTIL_H
#define TARNWELL_TS_UTIL_H

#include <stdbool.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

// A value is normalised when both fields are non-negative and tv_nsec is at most 999,999,999.
// Seconds that would pass the signed 64-bit range give (INT64_MAX, 999,999,999).

// (seconds, nanoseconds), each clamped at 0 first, with every whole second of the nanoseconds
// carried; normalised.
struct timespec tsCreate(int64_t seconds, int64_t nanoseconds);
// fSeconds, both parts truncated; (0, 0) below zero and for NaN, (INT64_MAX, 999,999,999) from
// 2^63.
struct timespec tsCreateF(double fSeconds);
// time1 + time2 with one carry; normalised for normalised operands.
struct timespec tsAdd(struct timespec time1, struct timespec time2);
// time1 - time2 with one borrow, or (0, 0) when time1 is not later than time2.
struct timespec tsSubtract(struct timespec time1, struct timespec time2);
// -1, 0 or +1 as time1 is before, equal to or after time2: seconds first, fields as they stand.
int tsCompare(struct timespec time1, struct timespec time2);
// Seconds, as a double.
double tsFloat(struct timespec time);

// binaryTime as text in local time (inLocal) or UTC: with the strftime format, or when format is
// null as "%Y-%j-%H:%M:%S" and the microseconds cut to ".%06ld". The text lives in one of four
// static buffers until the fourth later call; it is empty when the seconds cannot be broken down
// or the caller's text passes 63 characters. One thread at a time.
const char* tsShow(struct timespec binaryTime, bool inLocal, const char* format);
// The wall-clock time since the Epoch, read through tvTOD: tv_nsec is whole microseconds.
struct timespec tsTOD(void);

#ifdef __cplusplus
}
#endif

#endif
