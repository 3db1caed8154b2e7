// Cutting the load trace into segments, and the per-sample worker parameters.
#include <gtest/gtest.h>

#include <cstring>

#include "benchmark.h"
#include "tracegen_lib.h"
#include "workers.h"

namespace {

// Generates load traces in memory and checks how they are cut into segments, how malformed ones
// stop the program, and how a rate becomes worker parameters. The body begins 29 bytes into the
// generated file, and expected offsets are shifted by the same amount because segments are
// measured from the body. Making a LoadBody also sets the global body size, so each case needs a
// new one before it cuts.
struct LoadBody {
    TracePair pair;
    traceConfig_t header;
    const char* body() const { return pair.load.data() + 29; }
    uint64_t offsetOf(uint64_t record) const { return recordOffset(pair.load, header, record) - 29; }
};

LoadBody loadBody(TraceSpec spec) {
    LoadBody b{makeTracePair(spec), traceHeader(spec)};
    sizeOfLoadQueriesGlobal = b.pair.load.size() - 29;
    return b;
}

// Ten records over three threads give 3 each with 1 left over, which goes to the first segment: 4,
// 3, 3, starting at records 0, 4 and 7. With more threads than records, the empty segments start
// at the end of the body.
TEST(LoadSegments, CountsDifferByAtMostOneAndOffsetsFollowTheRecords) {
    const struct {
        uint32_t records;
        int threads;
        std::vector<uint32_t> counts;
        std::vector<uint64_t> startRecords;
    } cases[] = {
        {10, 3, {4, 3, 3}, {0, 4, 7}},
        {2, 4, {1, 1, 0, 0}, {0, 1, 2, 2}},
        {0, 3, {0, 0, 0}, {0, 0, 0}},
        {7, 1, {7}, {0}},
    };
    for (const auto& c : cases) {
        TraceSpec spec;
        spec.recordCount = c.records;
        spec.loadTypes = {QREAD, QINSERT, QDELETE, QUPDATE};  // both record lengths
        const LoadBody b = loadBody(spec);
        // The extra entry holds 99 as a marker, so a write past the last segment shows up.
        std::vector<uint32_t> counts(c.threads + 1, 99);
        std::vector<uint64_t> offsets(c.threads + 1, 99);
        defineLoadSegments(counts.data(), offsets.data(), b.body(), c.threads, &b.header);
        for (int s = 0; s < c.threads; ++s) {
            EXPECT_EQ(counts[s], c.counts[s]) << c.records << "/" << c.threads << " segment " << s;
            EXPECT_EQ(offsets[s], c.records ? b.offsetOf(c.startRecords[s]) : 0) << c.records << "/" << c.threads;
        }
        EXPECT_EQ(counts[c.threads], 99u);  // entries beyond n are left alone
    }
}

// A read or delete record is a type byte and the key, 17 bytes; an insert or update adds the
// field, making 117. Six records over three threads put two in each segment, so the boundaries lie
// 2 and 4 steps in.
TEST(LoadSegments, StepsByTheLengthOfEachRecordType) {
    const struct {
        std::string types;
        uint64_t step;
    } cases[] = {{{QREAD, QDELETE}, 17}, {{QINSERT, QUPDATE}, 117}};
    for (const auto& c : cases) {
        TraceSpec spec;
        spec.recordCount = 6;
        spec.loadTypes = c.types;
        const LoadBody b = loadBody(spec);
        uint32_t counts[3];
        uint64_t offsets[3];
        defineLoadSegments(counts, offsets, b.body(), 3, &b.header);
        EXPECT_EQ(offsets[1], 2 * c.step);
        EXPECT_EQ(offsets[2], 4 * c.step);
    }
}

TEST(LoadSegmentsDeathTest, MalformedLoadTracesStop) {
    const struct {
        const char* name;
        // Applied after loadBody has set the global size, so a change can make the header, the
        // size and the bytes disagree. Record indexes start at 0 while messages count from 1, so
        // damaging index 5 is reported as record 6; adding 1 to its offset skips the type byte and
        // reaches the key.
        void (*change)(LoadBody&);
        const char* errPattern;
    } cases[] = {
        {"one record more counted than the body holds", [](LoadBody& b) { ++b.header.recordcount; },
         "^load trace: record 11 of the 11 that its header counts does not fit in the body\n$"},
        {"body ends inside the last record",
         [](LoadBody&) { --sizeOfLoadQueriesGlobal; },
         "^load trace: record 10 of the 10 that its header counts does not fit in the body\n$"},
        {"a key without u",
         [](LoadBody& b) { b.pair.load[recordOffset(b.pair.load, b.header, 5) + 1] = 'x'; },
         "^load trace: the key of record 6 does not begin with \"u\"\n$"},
        {"a type byte of 4", [](LoadBody& b) { b.pair.load[recordOffset(b.pair.load, b.header, 5)] = 4; },
         "^unknown query type: "},
    };
    for (const auto& c : cases) {
        TraceSpec spec;
        spec.recordCount = 10;
        LoadBody b = loadBody(spec);
        c.change(b);
        uint32_t counts[2];
        uint64_t offsets[2];
        EXPECT_EXIT(defineLoadSegments(counts, offsets, b.body(), 2, &b.header), testing::ExitedWithCode(1),
                    c.errPattern)
            << c.name;
    }
}

TEST(ThreadParams, RateBecomesQueriesPerIntervalAndResultsAreCleared) {
    IntervalMS = 25;
    const struct {
        int threads;
        double perThreadRate;
        // With 25 ms intervals there are 40 per second, and the fraction is dropped: 1000000 / 3 /
        // 40 gives 8333, and 39.99 / 40 gives 0.
        uint64_t opsPerInterval;
    } cases[] = {
        {1, 1000000.0, 25000}, {3, 1000000.0 / 3, 8333}, {2, 19000000.0 / 2, 237500},
        {1, 39.99, 0},         {1, 40.0, 1},
    };
    for (const auto& c : cases) {
        threadParam_t tp[4];
        // Filling with a non-zero pattern means a result field reads as zero only if it was really
        // cleared.
        memset(tp, 0x5a, sizeof tp);
        threadParam_t untouched;
        memcpy(&untouched, &tp[3], sizeof untouched);
        setThreadParams(tp, c.threads, c.perThreadRate);
        for (int t = 0; t < c.threads; ++t) {
            EXPECT_EQ(tp[t].opsPerInterval, c.opsPerInterval) << c.perThreadRate;
            EXPECT_EQ(tp[t].targetThroughputRate, c.perThreadRate);
            EXPECT_EQ(tp[t].numExecutedQueries, 0u);
            EXPECT_EQ(tp[t].sleepTime, 0.0);
            EXPECT_EQ(tp[t].totalTime, 0.0);
            EXPECT_EQ(tp[t].Throughput, 0.0);
            EXPECT_EQ(tp[t].numThreads, static_cast<uint64_t>(c.threads));
        }
        // Records beyond the thread count must stay unchanged byte for byte; one saved copy serves
        // for them because they all began with the same pattern.
        for (int t = c.threads; t < 4; ++t) EXPECT_EQ(memcmp(&tp[t], &untouched, sizeof untouched), 0);
    }
}

}  // namespace
