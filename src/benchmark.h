// The driver's settings and the per-worker record shared by the phases. A C++ header with C
// linkage, since binarytrace.h, which it includes, is one.
#ifndef TARNWELL_BENCHMARK_H
#define TARNWELL_BENCHMARK_H

#include <stdint.h>

#include "binarytrace.h"
#include "interfaceKV.h"

extern "C" {

// Settings: compiled-in defaults (see settings.cpp); the six with a letter are set by options.
extern int DurationSeconds;                // run-phase duration, seconds; negative: no timer (-d)
extern int IdleDurationSeconds;            // quiet period of the idle-energy reading, seconds
extern int IntervalMS;                     // length of one pacing interval, milliseconds
extern uint32_t OpsPerSecStart;            // first target input rate of every thread count, ops/s
extern uint32_t OpsPerSecIncreasePerConfig;// step from one rate to the next, ops/s
extern uint32_t OpsPerSecMAX;              // exclusive upper bound of the rate, ops/s
extern int SamplesPerConfig;               // samples per thread count and rate
extern int MinNumThreads;                  // first worker-thread count (-t)
extern int MaxNumThreads;                  // last worker-thread count (-m)
extern int latencySampleInterval;          // one latency sample per this many intervals
extern const char* RunTraceFileName;       // -r
extern const char* LoadTraceFileName;      // -l
extern const char* ResultOutputFolder;     // -o: prefix of the result file name
// The name of the backend the program links, in capitals: the first column of every row and part
// of the result file's name. Fixed when the program is built.
extern const char* const BackendName;

struct latensySamples;

// One worker's parameters and results; written by the main thread before the worker starts and
// read by it only after the join, written by the worker alone while it runs.
typedef struct threadParam {
    uint64_t id;
    const char* queries;          // first record of the worker's range in a loaded body
    uint64_t numExecutedQueries;  // records executed in the current phase
    uint64_t numQueries;          // records of the range
    uint64_t opsPerInterval;      // queries per pacing interval
    uint64_t numThreads;          // n of the current thread count
    const traceConfig_t* trace;   // the kept run-trace header
    struct latensySamples* LatencySamples;
    double targetThroughputRate;  // ops/s of this worker
    double Throughput;            // executed queries per second of the run phase
    double totalTime;             // the worker's own run-phase time, seconds
    double sleepTime;             // planned sleeps of the run phase, seconds
    KVDB_t* kvdb;                 // the one shared store handle
} threadParam_t;

}

#endif
