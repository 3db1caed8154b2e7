// One sample of the sweep: a fresh store, the workers' parameters, the idle energy, the load
// phase, the run phase, the result row and the end of the store.
#ifndef TARNWELL_SAMPLE_H
#define TARNWELL_SAMPLE_H

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

#include "benchmark.h"
#include "energymon.h"
#include "results.h"

// What start-up prepares once and every sample uses: the loaded traces, one thread handle and
// one record per worker slot, the thread attribute, the meter, the store handle and the result
// file.
struct preparedRun_t {
    const traceConfig_t* trace;
    const char* loadQueries;
    const char* runQueries;
    pthread_t* threads;
    threadParam_t* tp;
    const pthread_attr_t* attr;
    const energymon* em;
    KVDB_t* kvdb;
    FILE* resultOutputFile;
};

// A thread count's cut of the load trace into per-worker segments (defineLoadSegments).
struct loadSegments_t {
    const uint32_t* loadNumRecordsInSegments;
    const uint64_t* loadThreadSegmentIndex;
};

// Sample number sample of configuration configID, on n workers at opsPerSec for all of them
// together: from KVInit to KVDestroy, with its row appended and its progress line printed.
// result carries the thread count's fields in and this sample's measurements out. Returns the
// summed sleep time of the run workers (lastSleepTime). The barrier must be set up for n + 1.
// Besides its arguments it uses three globals: DurationSeconds (the run phase's timer and the
// row's target runtime) and RunTraceFileName (the row's workload name), which it reads, and the
// run flag running, which it raises before the run workers start.
double runSample(const preparedRun_t& prepared, const loadSegments_t& segments, results_t& result,
                 int n, uint32_t opsPerSec, int configID, int sample);

#endif
