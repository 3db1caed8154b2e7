// The 39 latency cells of a data row: samples pooled over the sample's workers per type, sorted,
// then counted and summarised.
#include <gtest/gtest.h>

#include <cstdlib>

#include "result_under_test.h"

namespace {

constexpr size_t readCells = 21, insertCells = 34, updateCells = 47;

results_t resultsFor(int threads) {
    results_t r{};
    r.currentNumThreads = threads;
    r.totalLoadTime = r.totalRunTime = 1.0;
    return r;
}

// Count, mean, median and the quantiles 0.1 to 1.0 of one type's block, compared as numbers.
void expectBlock(const std::vector<std::string>& cells, size_t first, const char* count,
                 double mean, double median, const std::vector<double>& quantiles) {
    EXPECT_EQ(cells[first], count);
    EXPECT_DOUBLE_EQ(strtod(cells[first + 1].c_str(), nullptr), mean) << "mean";
    EXPECT_DOUBLE_EQ(strtod(cells[first + 2].c_str(), nullptr), median) << "median";
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(strtod(cells[first + 3 + i].c_str(), nullptr), quantiles[i], 1e-15)
            << "quantile " << (i + 1) / 10.0;
}

void expectNoSamples(const std::vector<std::string>& cells, size_t first) {
    for (size_t i = first; i < first + 13; ++i) EXPECT_EQ(cells[i], "-1") << "cell " << i + 1;
}

TEST(ResultLatency, OneSampleIsEveryStatistic) {
    Workers workers({{1, 1.0, 0.0, {}, {0.25}, {}}});
    const std::vector<std::string> cells = dataRow(resultsFor(1), workers);
    ASSERT_EQ(cells.size(), 60u);
    expectNoSamples(cells, readCells);
    EXPECT_EQ(cells[insertCells], "1");
    for (size_t i = insertCells + 1; i < insertCells + 13; ++i)
        EXPECT_EQ(cells[i], "2.500000000000000000000e-01") << "cell " << i + 1;
    expectNoSamples(cells, updateCells);
}

TEST(ResultLatency, TwoSamplesInterpolate) {
    // Stored larger first: the statistics see them sorted.
    Workers workers({{2, 1.0, 0.0, {}, {}, {3.0, 1.0}}});
    const std::vector<std::string> cells = dataRow(resultsFor(1), workers);
    expectBlock(cells, updateCells, "2", 2.0, 2.0,
                {1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0});
    EXPECT_EQ(cells[updateCells + 12], "3.000000000000000000000e+00");
}

TEST(ResultLatency, SamplesArePooledOverTheSampleWorkersOnly) {
    // Worker 2 is beyond the sample's two workers; its sample must not be pooled.
    Workers workers({{0, 1.0, 0.0, {4.0, 1.0}, {}, {}},
                     {0, 1.0, 0.0, {3.0, 2.0, 5.0}, {0.5}, {}},
                     {0, 1.0, 0.0, {100.0}, {100.0}, {100.0}}});
    const std::vector<std::string> cells = dataRow(resultsFor(2), workers);
    expectBlock(cells, readCells, "5", 3.0, 3.0,
                {1.4, 1.8, 2.2, 2.6, 3.0, 3.4, 3.8, 4.2, 4.6, 5.0});
    expectBlock(cells, insertCells, "1", 0.5, 0.5, std::vector<double>(10, 0.5));
    expectNoSamples(cells, updateCells);

    // The workers' own samples keep their order and counts.
    const latensySamples_t& first = workers.container(0);
    EXPECT_EQ(first.numSamples[QREAD], 2u);
    EXPECT_EQ(first.samples[QREAD][0], 4.0);
    EXPECT_EQ(first.samples[QREAD][1], 1.0);
}

}  // namespace
