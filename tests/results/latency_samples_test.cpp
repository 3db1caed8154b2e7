// The latency sample containers: capacities from the run duration or, without a usable one, from
// the run trace; storing, dropping, reset and destroy.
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

traceConfig_t header(float read, float insert, float update, uint32_t operationcount = 0) {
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

TEST(LatencySampleCapacity, FollowsTheDurationInSinglePrecision) {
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
        {0, 25, 1, 0.5f, 0.5f, 0.5f, {0, 0, 0}},
        // The longest duration whose milliseconds fit an int still counts intervals.
        {2147483, 25, 1, 1e-6f, 0.0f, 0.0f, {128, 0, 0}},
        {60, 25, 1, nan, -2.0f, -0.5f, {0, 0, 0}},
    };
    sizeOfQueriesGlobal = kLargeBody;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.durationSeconds << " s, " << c.intervalMS
                                        << " ms, every " << c.sampleInterval << ", proportions "
                                        << c.read << " " << c.insert << " " << c.update);
        const traceConfig_t t = header(c.read, c.insert, c.update, 1000);
        Container container(
            makelatensySamplesContainer(&t, c.durationSeconds, c.intervalMS, c.sampleInterval));
        expectCapacities(container.get(), c.expected);
    }
}

TEST(LatencySampleCapacity, WithoutAUsableDurationIsBoundedByTheRunTrace) {
    struct Case {
        int durationSeconds;
        uint64_t bodyRecords;
        float read, insert, update;
        Capacities expected;
    };
    const Case cases[] = {
        // 1000 operations sampled every 2nd interval: at most 500 samples.
        {-1, 1000, 0.5f, 0.95f, 0.0f, {375, 712, 0}},
        {INT_MIN, 1000, 0.5f, 0.95f, 0.0f, {375, 712, 0}},
        {2147484, 1000, 0.5f, 0.95f, 0.0f, {375, 712, 0}},
        {INT_MAX, 1000, 0.5f, 0.95f, 0.0f, {375, 712, 0}},
        // A body shorter than its header claims bounds every type, a bogus proportion too,
        // whatever the duration.
        {-1, 10, 0.5f, 1e30f, std::nanf(""), {10, 10, 0}},
        {60, 10, 0.5f, 1e30f, std::nanf(""), {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.durationSeconds << " s, " << c.bodyRecords << " records");
        sizeOfQueriesGlobal = c.bodyRecords * (1 + keyLength) + keyLength;  // and a partial record
        const traceConfig_t t = header(c.read, c.insert, c.update, 1000);
        Container container(makelatensySamplesContainer(&t, c.durationSeconds, 25, 2));
        expectCapacities(container.get(), c.expected);
    }
    sizeOfQueriesGlobal = 0;
}

TEST(LatencySamples, AreStoredInOrderUntilFullAndResetToTheStart) {
    sizeOfQueriesGlobal = kLargeBody;
    const traceConfig_t t = header(0.2f, 0.0f, 0.5f);
    Container container(makelatensySamplesContainer(&t, 1, 100, 1));  // 10 sampled intervals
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

    const latensySamples_t before = *c;
    resetlatensySamples(c);
    for (const uint8_t q : {QREAD, QDELETE, QINSERT, QUPDATE}) {
        EXPECT_EQ(c->numSamples[q], 0u);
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
