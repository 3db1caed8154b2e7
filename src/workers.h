// The worker threads of the two phases and the per-sample and per-thread-count set-up they need.
#ifndef TARNWELL_WORKERS_H
#define TARNWELL_WORKERS_H

#include <stdint.h>
#include <time.h>

#include "benchmark.h"

// Gives the first currentNumThreads records their share of the rate as queries per interval and
// clears their per-sample results.
extern "C" void setThreadParams(threadParam_t* tp, int currentNumThreads, double operationsPerThreadPerSec);
// Cuts the load body into currentNumThreads consecutive segments whose counts differ by at most
// one (the larger first), walking every record once; stops the program on a malformed load trace.
// segmentIndex holds byte offsets into the load body.
extern "C" void defineLoadSegments(uint32_t* recordsInSegments, uint64_t* segmentIndex, const char* queries,
                                   int currentNumThreads, const traceConfig_t* trace);
// Executes every record of the worker's range from its first, at full speed, and counts them.
extern "C" void execSegment(threadParam_t* p);
// Load worker: executes its whole segment at full speed between barrier waits 2 and 3.
extern "C" void* execLoadQueries(void* param);

// Run worker: replays the run trace paced in intervals on its own staggered grid, sampling the
// latency of one query every latencySampleInterval intervals.
extern "C" void* execRunQueries(void* param);
// Runs up to opsPerInterval queries, fewer when the records are used up or the run flag drops;
// returns how many it ran.
extern "C" int execInterval(threadParam_t* p, uint32_t opsPerInterval, uint64_t& querieIndex);
// The timed query of a sampled interval: one query between two readings of the monotonic clock,
// its latency stored under its type. Returns the second reading, which also decides the sleep.
extern "C" struct timespec execTimedQuery(threadParam_t* p, uint64_t& querieIndex);

#endif
