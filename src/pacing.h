// The arithmetic of a run worker's staggered grid, kept apart so that it can be checked exactly.
#ifndef TARNWELL_PACING_H
#define TARNWELL_PACING_H

#include <stdint.h>
#include <time.h>

#include "ts_util.h"

// Shift of worker id's grid: id/numThreads of an interval, in double precision as written,
// truncated to whole nanoseconds.
inline struct timespec gridOffset(int intervalMS, uint64_t numThreads, uint64_t id) {
    return tsCreate(0, static_cast<int64_t>(static_cast<double>(intervalMS) / static_cast<double>(numThreads) *
                                            static_cast<double>(id) * 1000000.0));
}

// Queries of worker id's partial first interval: id times the per-worker share of an interval,
// the product in unsigned 32 bits.
inline uint32_t partialIntervalOperations(uint64_t opsPerInterval, uint64_t numThreads, uint64_t id) {
    return static_cast<uint32_t>(opsPerInterval / numThreads) * static_cast<uint32_t>(id);
}

// Queries per interval of intervalMS milliseconds at a worker's rate in operations per second:
// truncated to 32 signed bits, where a count beyond them saturates instead of wrapping.
inline int32_t opsPerIntervalAt(int intervalMS, double operationsPerThreadPerSec) {
    const double operationsPerThreadPerMS = operationsPerThreadPerSec / 1000.0;
    const double perInterval = static_cast<double>(intervalMS) * operationsPerThreadPerMS;
    return perInterval >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(perInterval);
}

#endif
