// The 21 fixed cells of a data row, and the workload name taken from the run trace's path.
#include <gtest/gtest.h>

#include "result_under_test.h"

namespace {

// Values whose quotients are exact in binary, so every cell has one exact text.
results_t sampleResults() {
    results_t r{};
    r.configID = 3;
    r.currentNumThreads = 2;
    // Per thread: with 2 threads the target rate cells come to 1000000.
    r.queriesPerThreadPerSec = 500000.0;
    r.totalNumOperation = 200;
    // 1024 records in 0.5 s give the 2048 preload operations per second.
    r.totalNumRecord = 1024;
    r.totalLoadTime = 0.5;
    r.totalRunTime = 2.0;
    // Microjoules, so 4 J for the run and 4 J for the load.
    r.totalRunEnergyUJ = 4000000;
    r.totalLoadEnergyUJ = 4000000;
    r.resIdlePowerUse = 42;
    return r;
}

TEST(ResultRow, FixedCellsHoldTheSample) {
    // The third worker is beyond the sample's two and must not count.
    Workers workers(
        {{1024, 2.0, 0.5, {}, {}, {}}, {1024, 1.0, 0.25, {}, {}, {}}, {7, 9.0, 9.0, {}, {}, {}}});
    const std::vector<std::string> cells = dataRow(sampleResults(), workers);
    ASSERT_EQ(cells.size(), 60u);
    // The averages divide by the sample's two workers: (2.0 + 1.0) / 2 = 1.5 s of runtime and (0.5
    // + 0.25) / 2 = 0.375 s of sleep. Counting the third worker would give 4.0 s and 2055 executed
    // operations instead of 2048. The run rate is 2048 operations over totalRunTime, 2.0 s, which
    // is 1024.
    const std::vector<std::string> expected = {
        "RECORDING",
        "wl",
        "3",
        "2",
        "1024",
        "5.000000000000000000000e-01",
        "4000000",
        "2.048000000000000000000e+03",
        "3.906250000000000000000e-03",  // 4 J over 1024 records
        "200",
        "2048",
        "1.000000000000000000000e+06",
        "1000000",
        "60",
        "2.000000000000000000000e+00",
        "1.500000000000000000000e+00",
        "3.750000000000000000000e-01",
        "42",
        "4000000",
        "1.024000000000000000000e+03",
        "1.953125000000000000000e-03",  // 4 J over 2048 queries
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cells[i], expected[i]) << "cell " << i + 1;
    // No worker holds a latency sample, so every latency cell says so.
    for (size_t i = expected.size(); i < cells.size(); ++i)
        EXPECT_EQ(cells[i], "-1") << "cell " << i + 1;
}

TEST(ResultRow, TargetRateCellsFollowTheThreadCount) {
    struct Case {
        int threads;
        const char* rate;
        const char* adjusted;
    };
    // The adjusted rate is a whole rate per thread times the threads: 1000000 / 3 is cut to
    // 333333, times 3 is 999999, and 166666 times 6 is 999996. The unadjusted rate stays a double,
    // and for 6 threads rounding leaves it one step below 1000000.
    const Case cases[] = {
        {1, "1.000000000000000000000e+06", "1000000"},
        {3, "1.000000000000000000000e+06", "999999"},
        {6, "9.999999999999998835847e+05", "999996"},
    };
    for (const Case& c : cases) {
        results_t r = sampleResults();
        r.currentNumThreads = c.threads;
        r.queriesPerThreadPerSec = 1000000.0 / c.threads;
        Workers workers(std::vector<WorkerSpec>(c.threads));
        const std::vector<std::string> cells = dataRow(r, workers);
        EXPECT_EQ(cells[11], c.rate) << c.threads << " threads";
        EXPECT_EQ(cells[12], c.adjusted) << c.threads << " threads";
    }
}

TEST(ResultRow, CountsAndDurationAreWrittenAsUnsigned32Bit) {
    results_t r = sampleResults();
    r.currentNumThreads = 2;
    // The executed counts add up to 2^32 + 5, which wraps to 5 in 32 bits. The duration of -1
    // passed below wraps to 2^32 - 1.
    Workers workers({{(uint64_t{1} << 32) + 3, 1.0, 0.0, {}, {}, {}}, {2, 1.0, 0.0, {}, {}, {}}});
    const std::vector<std::string> cells = dataRow(r, workers, "traces/wl_RUN.bin", -1);
    EXPECT_EQ(cells[10], "5");
    EXPECT_EQ(cells[13], "4294967295");
}

TEST(ResultRow, JoulePerOperationWithoutOperationsIsMinusOne) {
    results_t r = sampleResults();
    // Both divisors are zero here: no records loaded, and a default WorkerSpec that executed
    // nothing. The energies stay at 4 J, so -1 marks a missing quotient.
    r.totalNumRecord = 0;
    r.currentNumThreads = 1;
    Workers workers({WorkerSpec{}});
    const std::vector<std::string> cells = dataRow(r, workers);
    EXPECT_EQ(cells[8], "-1.000000000000000000000e+00");
    EXPECT_EQ(cells[20], "-1.000000000000000000000e+00");
}

TEST(ResultRow, WorkloadIsTheFirstRunOutsideTheCharactersOfRUNAndUnderscore) {
    // The folder is dropped, then leading characters of the set R, U, N and underscore are skipped
    // and the name runs up to the next one. "Nodes_RUN" loses its N, and "workloadRead_RUN" stops
    // at the capital R. Lower-case letters and the dot are not in the set. With nothing outside
    // the set, as in "RUN", the text stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"traces/wl_RUN.bin", "wl"},
        {"workloadb_run.bin", "workloadb"},
        {"RUN_wl.bin", "wl.bin"},
        {"Nodes_RUN", "odes"},
        {"URL_RUN.bin", "L"},
        {"a/workloadRead_RUN", "workload"},
        {"RUN", "RUN"},
        {"/", "/"},
    };
    results_t r = sampleResults();
    r.currentNumThreads = 1;
    Workers workers({WorkerSpec{}});
    for (const auto& [runTrace, workload] : cases)
        EXPECT_EQ(dataRow(r, workers, runTrace)[1], workload) << runTrace;
}

}  // namespace
