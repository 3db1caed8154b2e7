// The exact arithmetic of the staggered grids.
#include <gtest/gtest.h>

#include "pacing.h"

namespace {

TEST(Pacing, GridOffsetsAndPartialIntervals) {
    const struct {
        int intervalMS;
        uint64_t numThreads, id, opsPerInterval;
        int64_t offsetNs;
        uint32_t partialOps;
    } cases[] = {
        {25, 3, 0, 8333, 0, 0},
        {25, 3, 1, 8333, 8333333, 2777},
        {25, 3, 2, 8333, 16666666, 5554},  // twice the share, not two thirds of the interval's count
        {25, 194, 97, 25000, 12499999, 97 * 128},
        {25, 1, 0, 25000, 0, 0},
    };
    for (const auto& c : cases) {
        const struct timespec offset = gridOffset(c.intervalMS, c.numThreads, c.id);
        EXPECT_EQ(offset.tv_sec, 0) << c.id << "/" << c.numThreads;
        EXPECT_EQ(offset.tv_nsec, c.offsetNs) << c.id << "/" << c.numThreads;
        EXPECT_EQ(partialIntervalOperations(c.opsPerInterval, c.numThreads, c.id), c.partialOps);
    }
}

}  // namespace
