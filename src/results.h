// Per-worker latency sample containers and the CSV result writer.
#ifndef TARNWELL_RESULTS_H
#define TARNWELL_RESULTS_H

#include <stdint.h>
#include <stdio.h>

#include "benchmark.h"

#ifdef __cplusplus
extern "C" {
#endif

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
} latensySamples_t;

#ifdef __cplusplus
}
#endif

#endif
