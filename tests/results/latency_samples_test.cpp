// The latency sample containers: capacities from the time the duration timer runs or, without a
// usable duration, from the intervals the run trace lasts; storing, dropping, reset and destroy.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <memory>

#include "results.h"

namespace {

struct Release {
    void operator()(latensySamples_t* c) const {
        destroylatensySamples(c);
        free(c);
    }
};
using Container = std::unique_ptr<latensySamples_t, Release>;

constexpr uint32_t keyLength = 22;  // records of 23 bytes when they are all reads
// A run body of more records than any capacity here, so that only the sampling rule decides.
constexpr uint64_t kLargeBody = uint64_t{1} << 40;

// By default a trace of the most operations, which outlasts the durations used here.
traceConfig_t header(float read, float insert, float update, uint32_t operationcount = UINT32_MAX) {
    traceConfig_t t{};
    t.keyLength = keyLength;
    t.operationcount = operationcount;
    t.readproportion = read;
    t.insertproportion = insert;
    t.updateproportion = update;
    return t;
}

struct Capacities {
    uint32_t read, insert, update;
};

// Checks the capacities, then that each array really holds that many and drops the next one.
void expectCapacities(latensySamples_t* c, Capacities expected) {
    EXPECT_EQ(c->maxSamples[QREAD], expected.read);
    EXPECT_EQ(c->maxSamples[QINSERT], expected.insert);
    EXPECT_EQ(c->maxSamples[QUPDATE], expected.update);
    EXPECT_EQ(c->maxSamples[QDELETE], 0u);
    EXPECT_EQ(c->samples[QDELETE], nullptr);
    for (const uint8_t q : {QREAD, QDELETE, QINSERT, QUPDATE}) {
        EXPECT_EQ(c->numSamples[q], 0u);
        for (uint32_t i = 0; i <= c->maxSamples[q]; ++i) setLatensySample(c, i, q);
        ASSERT_EQ(c->numSamples[q], c->maxSamples[q]);
        if (c->maxSamples[q] > 0) {
            EXPECT_EQ(c->samples[q][c->maxSamples[q] - 1], c->maxSamples[q] - 1.0);
        }
    }
}

Capacities capacitiesOf(const traceConfig_t& t, int durationSeconds, int intervalMS,
                        int sampleInterval) {
    EXPECT_EQ(latensySamplesCapacity(&t, durationSeconds, intervalMS, sampleInterval, QDELETE), 0u);
    return {latensySamplesCapacity(&t, durationSeconds, intervalMS, sampleInterval, QREAD),
            latensySamplesCapacity(&t, durationSeconds, intervalMS, sampleInterval, QINSERT),
            latensySamplesCapacity(&t, durationSeconds, intervalMS, sampleInterval, QUPDATE)};
}

void expectEqual(Capacities actual, Capacities expected) {
    EXPECT_EQ(actual.read, expected.read);
    EXPECT_EQ(actual.insert, expected.insert);
    EXPECT_EQ(actual.update, expected.update);
}

TEST(LatencySampleCapacity, FollowsTheTimersRunTimeInSinglePrecision) {
    struct Case {
        int durationSeconds, intervalMS, sampleInterval;
        float read, insert, update;
        Capacities expected;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {60, 25, 1, 0.5f, 0.95f, 0.05f, {1800, 3420, 180}},
        {60, 25, 1, 0.01f, 0.21f, 0.0f, {36, 755, 0}},
        {60, 25, 7, 0.5f, 0.5f, 0.5f, {256, 256, 256}},  // 342 sampled intervals
        // The timer counts in steps of 10 seconds: 5 and 1 run 10 s, 11 runs 20 s, 0 none.
        {5, 25, 1, 0.5f, 0.5f, 0.0f, {300, 300, 0}},
        {1, 25, 1, 1.0f, 0.0f, 0.0f, {600, 0, 0}},
        {11, 25, 1, 1.0f, 0.0f, 0.0f, {1200, 0, 0}},
        {0, 25, 1, 0.5f, 0.5f, 0.5f, {0, 0, 0}},
        // The longest duration whose milliseconds fit an int, rounded up past the int range:
        // 85899600 sampled intervals.
        {2147483, 25, 1, 1.0f, 1e-6f, 0.0f, {128849400, 128, 0}},
        {60, 25, 1, nan, -2.0f, -0.5f, {0, 0, 0}},
    };
    // The trace must outlast every duration here: no query per interval at 1000 per second over
    // 100 threads, so each sampled interval runs its timed query alone.
    const uint32_t startRate = OpsPerSecStart;
    const int maxThreads = MaxNumThreads;
    OpsPerSecStart = 1000;
    MaxNumThreads = 100;
    sizeOfQueriesGlobal = kLargeBody;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.durationSeconds << " s, " << c.intervalMS
                                        << " ms, every " << c.sampleInterval << ", proportions "
                                        << c.read << " " << c.insert << " " << c.update);
        const traceConfig_t t = header(c.read, c.insert, c.update);
        expectEqual(capacitiesOf(t, c.durationSeconds, c.intervalMS, c.sampleInterval), c.expected);
    }
    OpsPerSecStart = startRate;
    MaxNumThreads = maxThreads;
    sizeOfQueriesGlobal = 0;
}

TEST(LatencySampleCapacity, IsBoundedByTheIntervalsTheTraceLasts) {
    // Rates and thread counts give the queries per 25 ms interval at the sweep's lowest
    // per-thread rate: 1000000 / 40 gives 625, 1000 / 100 gives none.
    struct Case {
        int durationSeconds;
        uint32_t opsPerSecStart;
        int maxNumThreads, sampleInterval;
        uint32_t operationcount;
        uint64_t bodyRecords;
        float read, insert, update;
        Capacities expected;
    };
    // clang-format off
    const Case cases[] = {
        // 160000 whole intervals, the first never sampled: at most 159999 samples, not one per record.
        {-1, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        {INT_MIN, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        {2147484, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        {INT_MAX, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        // A timed run ends with its trace too: durations longer than the trace lasts, and one
        // shorter (60 s, 2400 sampled intervals).
        {2147483, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        {86400, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {119999, 0, 119999}},
        {60, 1000000, 40, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {1800, 0, 1800}},
        // The same rate on one thread: 25000 queries per interval, 4000 whole intervals.
        {-1, 1000000, 1, 1, 100000000, kLargeBody, 0.5f, 0.0f, 0.5f, {2999, 0, 2999}},
        // Sampled every 3rd interval, worker 0 times intervals 2 and 5 of a trace that lasts 7,
        // and 8 too as soon as one query is left for it: an outside SIGUSR1 there cuts its untimed
        // queries short, not its timed one.
        {-1, 1000000, 40, 3, 4375, kLargeBody, 1.0f, 0.0f, 0.0f, {3, 0, 0}},
        {-1, 1000000, 40, 3, 4376, kLargeBody, 1.0f, 0.0f, 0.0f, {4, 0, 0}},
        // A trace used up in the first loop interval, which is never sampled.
        {-1, 1000000, 40, 1, 625, kLargeBody, 1.0f, 1.0f, 1.0f, {0, 0, 0}},
        {-1, 1000000, 40, 1, 626, kLargeBody, 1.0f, 1.0f, 1.0f, {1, 1, 1}},
        // With no query per interval every record is a timed one, but a capacity never exceeds
        // one sample per latencySampleInterval records, nor the records of the body.
        {-1, 1000, 100, 2, 1000, kLargeBody, 0.5f, 0.95f, 0.0f, {375, 712, 0}},
        {-1, 1000, 100, 1, 1000, 1000, 0.5f, 1.0f, 0.0f, {750, 1000, 0}},
        // A body shorter than its header claims bounds every type, a bogus proportion too,
        // whatever the duration.
        {-1, 1000, 100, 2, 1000, 10, 0.5f, 1e30f, std::nanf(""), {10, 10, 0}},
        {60, 1000, 100, 2, 1000, 10, 0.5f, 1e30f, std::nanf(""), {10, 10, 0}},
    };
    // clang-format on
    const uint32_t startRate = OpsPerSecStart;
    const int maxThreads = MaxNumThreads;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.durationSeconds << " s, " << c.opsPerSecStart << " ops/s over "
                     << c.maxNumThreads << " threads, every " << c.sampleInterval << ", "
                     << c.operationcount << " operations, " << c.bodyRecords << " records");
        OpsPerSecStart = c.opsPerSecStart;
        MaxNumThreads = c.maxNumThreads;
        sizeOfQueriesGlobal = c.bodyRecords * (1 + keyLength) + keyLength;  // and a partial record
        const traceConfig_t t = header(c.read, c.insert, c.update, c.operationcount);
        expectEqual(capacitiesOf(t, c.durationSeconds, 25, c.sampleInterval), c.expected);
    }
    OpsPerSecStart = startRate;
    MaxNumThreads = maxThreads;
    sizeOfQueriesGlobal = 0;
}

TEST(LatencySamples, AContainerHasArraysOfItsCapacities) {
    sizeOfQueriesGlobal = kLargeBody;
    // 40 intervals of the trace at the default settings' 25000 queries an interval.
    const traceConfig_t t = header(0.5f, 0.95f, 0.05f, 1000000);
    for (const int durationSeconds : {60, -1}) {
        SCOPED_TRACE(durationSeconds);
        Container container(makelatensySamplesContainer(&t, durationSeconds, 25, 1));
        expectCapacities(container.get(), capacitiesOf(t, durationSeconds, 25, 1));
    }
}

TEST(LatencySamples, AreStoredInOrderUntilFullThenCountedAsDroppedAndResetToTheStart) {
    sizeOfQueriesGlobal = kLargeBody;
    const traceConfig_t t = header(0.2f, 0.0f, 0.5f);
    Container container(makelatensySamplesContainer(&t, 10, 1000, 1));  // 10 sampled intervals
    latensySamples_t* c = container.get();
    ASSERT_EQ(c->maxSamples[QREAD], 3u);
    for (const double s : {0.1, 0.2, 0.3, 0.4}) setLatensySample(c, s, QREAD);
    setLatensySample(c, 0.5, QDELETE);
    setLatensySample(c, 0.6, QINSERT);
    setLatensySample(c, 0.7, QUPDATE);
    EXPECT_EQ(c->numSamples[QREAD], 3u);
    EXPECT_EQ(c->samples[QREAD][0], 0.1);
    EXPECT_EQ(c->samples[QREAD][2], 0.3);
    EXPECT_EQ(c->numSamples[QDELETE], 0u);
    EXPECT_EQ(c->numSamples[QINSERT], 0u);
    EXPECT_EQ(c->numSamples[QUPDATE], 1u);
    EXPECT_EQ(c->numDropped[QREAD], 1u);
    EXPECT_EQ(c->numDropped[QDELETE], 1u);
    EXPECT_EQ(c->numDropped[QINSERT], 1u);
    EXPECT_EQ(c->numDropped[QUPDATE], 0u);

    const latensySamples_t before = *c;
    resetlatensySamples(c);
    for (const uint8_t q : {QREAD, QDELETE, QINSERT, QUPDATE}) {
        EXPECT_EQ(c->numSamples[q], 0u);
        EXPECT_EQ(c->numDropped[q], 0u);
        EXPECT_EQ(c->samples[q], before.samples[q]);
        EXPECT_EQ(c->maxSamples[q], before.maxSamples[q]);
    }
    setLatensySample(c, 0.9, QREAD);
    EXPECT_EQ(c->numSamples[QREAD], 1u);
    EXPECT_EQ(c->samples[QREAD][0], 0.9);
}

TEST(LatencySamples, ADestroyedContainerStoresNothing) {
    sizeOfQueriesGlobal = kLargeBody;
    const traceConfig_t t = header(0.5f, 0.5f, 0.5f);
    latensySamples_t* c = makelatensySamplesContainer(&t, 60, 25, 1);
    destroylatensySamples(c);
    for (const uint8_t q : {QREAD, QDELETE, QINSERT, QUPDATE}) {
        setLatensySample(c, 1.0, q);
        EXPECT_EQ(c->numSamples[q], 0u);
        EXPECT_EQ(c->samples[q], nullptr);
    }
    free(c);
}

TEST(LatencySamplesDeathTest, AnArrayThatCannotBeAllocatedStopsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator does not honour an address-space limit";
#else
    // A proportion far above 1 asks for the largest array there is, beyond a 1 GiB address space.
    const traceConfig_t t = header(1e30f, 0.0f, 0.0f);
    sizeOfQueriesGlobal = kLargeBody;
    const auto makeWithLittleMemory = [&t] {
        const rlimit limit{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &limit);
        makelatensySamplesContainer(&t, 60, 25, 1);
    };
    EXPECT_EXIT(makeWithLittleMemory(), testing::ExitedWithCode(1),
                "^not enough memory for the latency samples: Cannot allocate memory\n$");
#endif
}

}  // namespace
