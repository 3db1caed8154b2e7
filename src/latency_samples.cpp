// The per-worker latency sample containers: sized once at start-up, so a run worker only ever
// writes into arrays that already exist.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "pacing.h"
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

// The duration timer sleeps in whole steps of this many seconds (sleepTimer) until the duration
// is reached, so the run phase lasts the duration rounded up to a step: -d 5 runs 10 s, and -d 0
// sends the end at once.
constexpr int64_t timerStepSeconds = 10;

uint32_t durationCapacity(int durationSeconds, int IntervalMS, int latencySampleInterval,
                          float proportion) {
    const int64_t timerSeconds =
        (durationSeconds + timerStepSeconds - 1) / timerStepSeconds * timerStepSeconds;
    // 64 bits, since a duration rounded up can leave the int range in milliseconds.
    const int64_t numSamplesPerThread = timerSeconds * 1000 / IntervalMS / latencySampleInterval;
    return shareOf(static_cast<float>(numSamplesPerThread), proportion);
}

// A run phase lasts at most until the trace is used up; without a usable duration, that long.
// Worker 0 takes the most samples: it runs no partial interval, which only takes queries from the
// others' loops, and it samples loop intervals 2, 2 + L, 2 + 2L and so on (L =
// latencySampleInterval). A sampled interval times its last query if one is left: the trace must
// fill the interval whole, unless an outside SIGUSR1 cuts the interval's untimed queries short; so
// each loop interval that starts with a query left can take a sample, and there are the most of
// them at the sweep's lowest per-thread rate. With no query per interval, each sampled interval
// runs just its timed query, so every record can be a sample.
uint64_t sampledIntervalsUntilTraceEnd(const traceConfig_t* trace, int IntervalMS,
                                       int latencySampleInterval) {
    const double lowestRate = static_cast<double>(OpsPerSecStart) / std::max(MaxNumThreads, 1);
    const int32_t opsPerInterval = opsPerIntervalAt(IntervalMS, lowestRate);
    if (opsPerInterval <= 0) return trace->operationcount;
    const uint64_t ops = static_cast<uint64_t>(opsPerInterval);
    const uint64_t loopIntervals = (trace->operationcount + ops - 1) / ops;
    if (loopIntervals < 2) return 0;
    return (loopIntervals - 2) / static_cast<uint64_t>(latencySampleInterval) + 1;
}

// The bound of one sample per latencySampleInterval records.
uint32_t recordBoundCapacity(const traceConfig_t* trace, int latencySampleInterval,
                             float proportion) {
    const uint32_t sampledIntervals =
        trace->operationcount / static_cast<uint32_t>(latencySampleInterval);
    return shareOf(static_cast<float>(sampledIntervals), proportion);
}

uint32_t traceEndCapacity(const traceConfig_t* trace, int IntervalMS, int latencySampleInterval,
                          float proportion) {
    const uint64_t sampled = sampledIntervalsUntilTraceEnd(trace, IntervalMS, latencySampleInterval);
    return std::min(shareOf(static_cast<float>(sampled), proportion),
                    recordBoundCapacity(trace, latencySampleInterval, proportion));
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
    // A worker stops at the end of the trace whatever the duration, so a long duration is
    // bounded by the trace as -d -1 is.
    uint32_t ruleCapacity = traceEndCapacity(trace, IntervalMS, latencySampleInterval, proportion);
    if (countsIntervals(durationSeconds))
        ruleCapacity = std::min(
            ruleCapacity, durationCapacity(durationSeconds, IntervalMS, latencySampleInterval, proportion));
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
    for (uint64_t& dropped : latensySamples->numDropped) dropped = 0;
}

extern "C" void destroylatensySamples(latensySamples_t* latensySamples) {
    for (const uint8_t q : sampledTypes) {
        free(latensySamples->samples[q]);
        latensySamples->samples[q] = nullptr;
        latensySamples->maxSamples[q] = 0;
    }
    resetlatensySamples(latensySamples);
}
