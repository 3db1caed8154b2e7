// The per-worker latency sample containers: sized once at start-up, so a run worker only ever
// writes into arrays that already exist.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "results.h"

namespace {

// Sampling is bursty per type, so each array holds half as much again as its share.
constexpr float randomnesSafetyMargin = 1.5f;

const uint8_t sampledTypes[] = {QREAD, QINSERT, QUPDATE};

[[noreturn]] void failAllocation() {
    perror("not enough memory for the latency samples");
    exit(1);
}

// A header's proportion is not checked anywhere, so a NaN, negative or huge one must saturate
// here rather than reach an undefined conversion.
uint32_t truncatedCount(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// The products are rounded to single precision one by one; that rounding decides counts such as
// 36 for a proportion of 0.01 (35 in double precision).
uint32_t shareOf(float numSamplesPerThread, float proportion) {
    const float expected = numSamplesPerThread * proportion;
    const float withMargin = expected * randomnesSafetyMargin;
    return truncatedCount(withMargin);
}

float proportionOf(const traceConfig_t* trace, uint8_t type) {
    switch (type) {
        case QREAD:
            return trace->readproportion;
        case QINSERT:
            return trace->insertproportion;
        default:
            return trace->updateproportion;
    }
}

// The durations whose milliseconds fit an int, the only ones that count sampled intervals.
bool countsIntervals(int durationSeconds) {
    return durationSeconds >= 0 && durationSeconds <= INT_MAX / 1000;
}

uint32_t durationCapacity(int durationSeconds, int IntervalMS, int latencySampleInterval,
                          float proportion) {
    const int durationInMS = durationSeconds * 1000;
    const int numSamplesPerThread = durationInMS / IntervalMS / latencySampleInterval;
    return shareOf(static_cast<float>(numSamplesPerThread), proportion);
}

// Without a usable duration the run lasts until the trace is used up. A worker takes at most one
// sample per sampled interval, each running a query, so operationcount / latencySampleInterval
// bounds its samples.
uint32_t traceBoundCapacity(const traceConfig_t* trace, int latencySampleInterval,
                            float proportion) {
    const uint32_t sampledIntervals =
        trace->operationcount / static_cast<uint32_t>(latencySampleInterval);
    return shareOf(static_cast<float>(sampledIntervals), proportion);
}

// A worker stores at most one sample per query it runs, and it runs no more queries than the
// body has records; capping at them loses no sample and keeps a bogus header from sizing a huge
// array before the body has been walked.
uint32_t bodyRecordBound(const traceConfig_t* trace) {
    const uint64_t bodyRecords = sizeOfQueriesGlobal / (1 + static_cast<uint64_t>(trace->keyLength));
    return static_cast<uint32_t>(std::min<uint64_t>(bodyRecords, UINT32_MAX));
}

}  // namespace

extern "C" uint32_t latensySamplesCapacity(const traceConfig_t* trace, int durationSeconds,
                                           int IntervalMS, int latencySampleInterval,
                                           uint8_t queryType) {
    if (queryType == QDELETE) return 0;
    const float proportion = proportionOf(trace, queryType);
    const uint32_t ruleCapacity =
        countsIntervals(durationSeconds)
            ? durationCapacity(durationSeconds, IntervalMS, latencySampleInterval, proportion)
            : traceBoundCapacity(trace, latencySampleInterval, proportion);
    return std::min(ruleCapacity, bodyRecordBound(trace));
}

extern "C" latensySamples_t* makelatensySamplesContainer(const traceConfig_t* trace,
                                                         int durationSeconds, int IntervalMS,
                                                         int latencySampleInterval) {
    auto* container = static_cast<latensySamples_t*>(malloc(sizeof(latensySamples_t)));
    if (container == nullptr) failAllocation();
    container->samples[QDELETE] = nullptr;
    container->maxSamples[QDELETE] = 0;

    for (const uint8_t q : sampledTypes) {
        const uint32_t capacity =
            latensySamplesCapacity(trace, durationSeconds, IntervalMS, latencySampleInterval, q);
        container->maxSamples[q] = capacity;
        container->samples[q] = nullptr;
        if (capacity == 0) continue;
        container->samples[q] = static_cast<double*>(malloc(capacity * sizeof(double)));
        if (container->samples[q] == nullptr) failAllocation();
    }
    resetlatensySamples(container);
    return container;
}

extern "C" void resetlatensySamples(latensySamples_t* latensySamples) {
    for (uint32_t& stored : latensySamples->numSamples) stored = 0;
}

extern "C" void destroylatensySamples(latensySamples_t* latensySamples) {
    for (const uint8_t q : sampledTypes) {
        free(latensySamples->samples[q]);
        latensySamples->samples[q] = nullptr;
        latensySamples->maxSamples[q] = 0;
    }
    resetlatensySamples(latensySamples);
}
