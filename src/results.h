// Per-worker latency sample containers and the CSV result writer. A C++ header with C linkage,
// since benchmark.h, which it includes, is one.
#ifndef TARNWELL_RESULTS_H
#define TARNWELL_RESULTS_H

#include <stdint.h>
#include <stdio.h>

#include "benchmark.h"

extern "C" {

// One sample's configuration and measurements, reused for every sample.
typedef struct results {
    int configID;                   // configuration number, from 1 across all thread counts
    int currentNumThreads;          // n
    double queriesPerThreadPerSec;  // the configuration's rate divided by n
    int totalNumOperation;          // operationcount times n
    int totalNumRecord;             // recordcount
    double totalLoadTime;           // seconds
    double totalRunTime;            // seconds
    uint64_t totalRunEnergyUJ;      // microjoules
    uint64_t totalLoadEnergyUJ;     // microjoules
    uint64_t resIdlePowerUse;       // microjoules over the idle period
} results_t;

// One worker's latency samples in seconds, indexed by queryTypes; deletes have no array.
typedef struct latensySamples {
    double* samples[4];
    uint32_t numSamples[4];  // stored samples
    uint32_t maxSamples[4];  // capacities, fixed when the container is made
    uint64_t numDropped[4];  // samples that found their array full (every delete: it has none)
} latensySamples_t;

// A new container whose capacities expect the intervals of IntervalMS milliseconds that the
// duration timer lets run (durationSeconds rounded up to the timer's step), one sample per
// latencySampleInterval of them (both at least 1), shared out by the trace's proportions with a
// margin. A duration that is negative or too long to count in milliseconds is bounded instead by
// the intervals the run trace lasts at the sweep's lowest per-thread rate (OpsPerSecStart over
// MaxNumThreads) and by its record count. Every capacity is capped by the records of the body,
// whose size sizeOfQueriesGlobal must hold. Stops the program with status 1 when memory runs out.
// The record comes from malloc and outlives destroylatensySamples, so its owner frees it.
latensySamples_t* makelatensySamplesContainer(const traceConfig_t* trace, int durationSeconds,
                                              int IntervalMS, int latencySampleInterval);
// The capacity that makelatensySamplesContainer gives queryType's array (0 for deletes).
uint32_t latensySamplesCapacity(const traceConfig_t* trace, int durationSeconds, int IntervalMS,
                                int latencySampleInterval, uint8_t queryType);
// Forgets the stored and the dropped samples; arrays and capacities stay.
void resetlatensySamples(latensySamples_t* latensySamples);
// Frees the arrays and leaves a container that stores nothing.
void destroylatensySamples(latensySamples_t* latensySamples);

// Stores timeUsed (seconds) under queryType (0 to 3) while its array has room, else drops and
// counts it. On a worker's hot path, hence inline.
static inline void setLatensySample(latensySamples_t* latensySamples, double timeUsed,
                                    uint8_t queryType) {
    const uint32_t stored = latensySamples->numSamples[queryType];
    if (stored < latensySamples->maxSamples[queryType]) {
        latensySamples->samples[queryType][stored] = timeUsed;
        latensySamples->numSamples[queryType] = stored + 1;
    } else {
        latensySamples->numDropped[queryType] += 1;
    }
}

// Before the traces are loaded: the refusals that the command line alone decides (a text too
// long, a workload name taken from Inputfile that would hold a comma, line break or double
// quote), then, when the result file named from the prefix ResultPath (null: "Results/"), the
// last component of the run trace path Inputfile and the backend exists already, its claim for
// this run, untouched until InitResultFile. LoadTrace is the load trace's path, with which this
// and InitResultFile compare the result file. Stops the program with status 1 on a refusal. A
// null Inputfile is left to the trace loader.
void ReserveResultFile(const char* Inputfile, const char* ResultPath, const char* LoadTrace);
// Opens the result file (the one reserved, or else creates it and claims it the same way),
// empties it, and writes and flushes the header row. Stops the program with status 1 when a
// text is refused, when the file is refused or cannot be opened, or when the header row cannot
// be written.
FILE* InitResultFile(const char* Inputfile, const char* ResultPath);
// Appends the data row of one sample from results and its first currentNumThreads workers, and
// flushes it. When the row cannot be written, cuts the file back to the rows that reached it
// whole and stops the program with status 1.
void CompileResult(FILE* resultOutputFile, const char* runTraceFileName, const results_t* results,
                   const threadParam_t* tp, int durationSeconds);
// Says on standard error, in one line, how many read, insert and update samples the first
// currentNumThreads workers dropped in sample number sample of configuration configID; nothing
// when none was dropped.
void reportDroppedLatencySamples(const threadParam_t* tp, int currentNumThreads, int configID,
                                 int sample);
// Closes the result file; stops the program with status 1, as CompileResult does, when what it
// holds cannot be written.
void CloseResultFile(FILE* resultOutputFile);

}

#endif
