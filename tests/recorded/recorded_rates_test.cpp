// Which rates a thread count runs, decided by the last sample of each rate and by the bound of
// 20 times the first rate, in the whole recorded program.
#include <gtest/gtest.h>

#include "recorded_run.h"
#include "sweep_schedule.h"

namespace {

TEST(RecordedRates, OnlyTheLastSampleOfARateDecidesWhetherTheNextRuns) {
    TraceSpec spec;
    spec.recordCount = 20;
    spec.operationCount = 50;
    // A slow sample's run worker overruns every interval and so sleeps for none.
    const struct {
        std::set<size_t> slowSamples;
        std::vector<int> configIDs;  // of the rows; empty: every rate up to the bound
    } cases[] = {
        {{2}, {1, 1, 1}},
        {{0, 1, 5}, {1, 1, 1, 2, 2, 2}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slow samples " + testing::PrintToString(c.slowSamples));
        const auto run = runRecorded(spec, {"-d", "-1"}, c.slowSamples);
        ASSERT_TRUE(run->result.exited && run->result.status == 0) << run->result.err;
        ASSERT_TRUE(run->rows.complete);
        // The samples that left no sleep: the slow ones, and on a busy machine perhaps one at a
        // high rate, whose whole trace fits one interval that can overrun.
        std::set<size_t> saturated;
        for (size_t row = 1; row < run->rows.rows.size(); ++row)
            if (std::stod(run->rows.rows[row][16]) == 0.0) saturated.insert(row - 1);
        for (const size_t slow : c.slowSamples) EXPECT_EQ(saturated.count(slow), 1u) << "sample " << slow;
        const std::vector<ScheduledSample> schedule = sweepSchedule(1, 1, saturated);
        ASSERT_EQ(run->rows.rows.size(), 1 + schedule.size());
        if (!c.configIDs.empty()) {
            EXPECT_EQ(saturated, c.slowSamples);
            ASSERT_EQ(schedule.size(), c.configIDs.size());
        }
        for (size_t s = 0; s < schedule.size(); ++s) {
            const std::vector<std::string>& row = run->rows.rows[s + 1];
            EXPECT_EQ(row[2], std::to_string(schedule[s].configID)) << "row " << s + 1;
            EXPECT_EQ(row[12], std::to_string(schedule[s].rate)) << "row " << s + 1;
            if (!c.configIDs.empty()) {
                EXPECT_EQ(schedule[s].configID, c.configIDs[s]) << "row " << s + 1;
            }
        }
    }
}

}  // namespace
