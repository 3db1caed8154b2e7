// The start-up check that the worker slots fit in physical memory, latency arrays included, at
// thread counts close to the real need: a count just past it is refused once the run trace has
// sized the arrays, and a count just below it goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "child_runs.h"
#include "trace_files.h"

namespace {

double physicalMemory() {
    return static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Records of two bytes, values included, so that a body of `records` bytes bounds every latency
// array at `records` samples.
TraceSpec twoByteRecords(uint32_t records) {
    return {.keyLength = 1, .fieldLength = 0, .recordCount = 50, .operationCount = records};
}

std::string threads(double count) { return std::to_string(static_cast<long long>(count)); }

// The run traces here carry a record of unknown type, which a run meets only once it has passed
// the check and made the slots: meeting it shows the count was let through, without a sweep that
// would take hours.
void expectLetThrough(const ProgramResult& r) {
    ASSERT_TRUE(r.exited) << endingOf(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("not enough memory"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unknown query type: "), std::string::npos) << r.err;
}

TEST(WorkerSlotMemory, EachSampledTypesArraysCountTowardsTheThreadsThatFit) {
    // One type per trace, its header proportion 1 and the others 0: the duration allows 1.2e8
    // samples a type, so the 2000000 records of the body bound the one array of a slot at 16 MB,
    // against which the rest of a slot (some 4 KB) does not count. 1 % either side of the count
    // that fits in memory decides between refused and let through.
    constexpr uint32_t records = 2000000;
    const double slotBytes = records * sizeof(double);
    const double fitting = physicalMemory() / slotBytes;
    const std::string over = threads(fitting * 1.01 + 1), under = threads(fitting * 0.99);

    const struct {
        const char* name;
        uint8_t type;
        float read, insert, update;
    } types[] = {{"read", QREAD, 1, 0, 0}, {"insert", QINSERT, 0, 1, 0}, {"update", QUPDATE, 0, 0, 1}};
    std::vector<std::unique_ptr<TraceFiles>> files;
    std::vector<ChildRun> runs;
    for (const auto& t : types) {
        TraceSpec spec = twoByteRecords(records);
        spec.readProportion = t.read;
        spec.insertProportion = t.insert;
        spec.updateProportion = t.update;
        spec.runTypes = std::string(1, static_cast<char>(t.type));
        for (const std::string& count : {over, under}) {
            files.push_back(std::make_unique<TraceFiles>(spec, Variant::badType));
            runs.push_back({files.back()->argv(TARNWELL_SMALL_BINARY, {"-d", "2000000", "-m", count}), ""});
        }
    }
    const std::vector<ProgramResult> results = runAll(runs, 60);

    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i].name);
        const ProgramResult& refused = results[2 * i];
        ASSERT_TRUE(refused.exited) << endingOf(refused);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(messageLines(refused.err),
                  std::vector<std::string>{"not enough memory for the data of " + over +
                                           " worker threads"})
            << refused.err;
        // Refused once the trace was loaded, before the result file was made.
        EXPECT_NE(refused.out.find("Operationcount:2000000\n"), std::string::npos) << refused.out;
        EXPECT_FALSE(std::filesystem::exists(files[2 * i]->resultPath()));
        expectLetThrough(results[2 * i + 1]);
    }
}

TEST(WorkerSlotMemory, ASweepToTheTraceEndFitsWhereItsSampledIntervalsDo) {
    // 833 threads at the test program's first rate of 100000 per second run 3 queries a 25 ms
    // interval each, so a worker samples at most a third of the records: with the header's
    // proportions (0.5, 0.25, 0.2) and their margin of half as much again, a slot's arrays take
    // 3.8 bytes a record, where one sample per record would take 11.4 and not fit.
    const double memory = physicalMemory();
    const auto records = static_cast<uint32_t>(memory / 5500);
    constexpr int count = 833;
    ASSERT_GT(count * 11.4 * records, memory * 1.5);
    ASSERT_LT(count * 3.8 * records, memory / 1.5);
    const TraceFiles files(twoByteRecords(records), Variant::badType);
    const ProgramResult r =
        runBounded({files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1", "-m", std::to_string(count)}), ""}, 60);
    expectLetThrough(r);
}

}  // namespace
