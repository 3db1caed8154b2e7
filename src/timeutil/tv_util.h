// Helpers on struct timeval (seconds and microseconds), passed and returned by value. A C++ header
// with C linkage: its enumeration has an underlying type, which C does not know.
#ifndef TARNWELL_TV_UTIL_H
#define TARNWELL_TV_UTIL_H

#include <rpc/xdr.h>
#include <stdint.h>
#include <sys/time.h>
#include <time.h>

extern "C" {

// The calendar units of tvTruncate, coarsest first.
enum TvUnit : uint32_t {
    TvDecade = 0,
    TvYear = 1,
    TvMonth = 2,
    TvWeek = 3,  // begins on Sunday
    TvDay = 4,
    TvHour = 5,
    TvMinute = 6,
};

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

// As tsShow, with the default fraction in milliseconds, ".%03ld"; its own four buffers.
const char* tvShow(struct timeval binaryTime, bool inLocal, const char* format);
// The wall-clock time since the Epoch from gettimeofday; (0, 0) should that fail.
struct timeval tvTOD(void);
// Copies the C library's breakdown of seconds (local time or UTC) into ymdhms, or when that is
// null into one static record (one thread at a time); returns the record filled, or null, with
// nothing filled, when the seconds cannot be broken down.
struct tm* tvT2TM(time_t seconds, bool inLocal, struct tm* ymdhms);
// mktime: ymdhms read as local time and normalised in place; -1 when it cannot be represented.
time_t tvTM2T(struct tm* ymdhms);
// The instant at which the local clock shows the start of fullTime's unit in UTC calendar time
// (the UTC start where the zone is UTC), 0 microseconds; a unit above TvMinute keeps the whole
// seconds. (-1, 0) when the time cannot be broken down or represented.
struct timeval tvTruncate(struct timeval fullTime, TvUnit unit);
// XDR routine: codes tv_sec, then tv_usec, each as a signed 32-bit XDR integer. 1 when both were
// coded; 0 when either failed, and tv_usec is not touched when tv_sec failed. Encoding a value
// with a field outside the signed 32-bit range gives 0 and writes nothing.
bool_t xdr_timeval(XDR* xdrStream, struct timeval* time);

}

#endif
