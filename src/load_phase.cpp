// Per-sample worker parameters, the split of the load trace into segments, and the load worker.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "pacing.h"
#include "phase.h"
#include "query_executor.h"
#include "trace_walk.h"
#include "workers.h"

extern "C" void setThreadParams(threadParam_t* tp, int currentNumThreads, double operationsPerThreadPerSec) {
    const int32_t opsPerInterval = opsPerIntervalAt(IntervalMS, operationsPerThreadPerSec);
    for (int t = 0; t < currentNumThreads; ++t) {
        threadParam_t& p = tp[t];
        p.opsPerInterval = static_cast<uint64_t>(opsPerInterval);
        p.targetThroughputRate = operationsPerThreadPerSec;
        p.numExecutedQueries = 0;
        p.sleepTime = 0.0;
        p.totalTime = 0.0;
        p.Throughput = 0.0;
        p.numThreads = static_cast<uint64_t>(currentNumThreads);
    }
}

extern "C" void defineLoadSegments(uint32_t* recordsInSegments, uint64_t* segmentIndex, const char* queries,
                                   int currentNumThreads, const traceConfig_t* trace) {
    const uint32_t recordcount = trace->recordcount;
    const uint64_t size = sizeOfLoadQueriesGlobal;
    const uint32_t avgRecordsPerSegment = recordcount / static_cast<uint32_t>(currentNumThreads);
    int diff = static_cast<int>(recordcount - static_cast<uint32_t>(currentNumThreads) * avgRecordsPerSegment);
    uint64_t querieIndex = 0;
    uint64_t record = 0;
    for (int s = 0; s < currentNumThreads; ++s) {
        segmentIndex[s] = querieIndex;
        uint32_t recordInSegment = avgRecordsPerSegment;
        if (diff > 0) {
            ++recordInSegment;
            --diff;
        }
        for (uint32_t r = 0; r < recordInSegment; ++r, ++record) {
            if (querieIndex + 2 > size) stopShortTrace(LOAD, record, recordcount);
            if (queries[querieIndex + 1] != 'u') {
                fprintf(stderr, "load trace: the key of record %lu does not begin with \"u\"\n",
                        static_cast<unsigned long>(record + 1));
                exit(1);
            }
            const uint64_t length = recordLength(static_cast<uint8_t>(queries[querieIndex]), trace);
            if (length == 0) stopUnknownQueryType();
            querieIndex += length;
            if (querieIndex > size) stopShortTrace(LOAD, record, recordcount);
        }
        recordsInSegments[s] = recordInSegment;
    }
}

extern "C" void execSegment(threadParam_t* p) {
    // The records run on a copy of the worker's record that no store call can see, so the count
    // and the range stay in registers instead of being written and read back around every call.
    // Nobody reads the record while the segment runs; it gets its count at the end.
    threadParam_t own = *p;
    uint64_t querieIndex = 0;
    while (own.numExecutedQueries < own.numQueries) execNextQuery(querieIndex, &own);
    p->numExecutedQueries = own.numExecutedQueries;
}

extern "C" void* execLoadQueries(void* param) {
    threadParam_t* p = static_cast<threadParam_t*>(param);
    pthread_barrier_wait(&Barrier);
    pthread_barrier_wait(&Barrier);
    execSegment(p);
    pthread_barrier_wait(&Barrier);
    pthread_exit(nullptr);
}
