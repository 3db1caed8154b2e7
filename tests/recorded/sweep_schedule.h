// The samples a sweep of the recorded program runs, in their order, as the command line's thread
// counts and the program's compiled-in settings (RECORDED_*, the build's own values) decide them:
// every thread count starts at the first rate, and its rates go on while the last sample of the
// previous rate left its workers some sleep and the next rate stays below 20 times the first.
#ifndef TARNWELL_SWEEP_SCHEDULE_H
#define TARNWELL_SWEEP_SCHEDULE_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct ScheduledSample {
    int threads;
    uint32_t rate;  // for all workers together, operations per second
    int configID;
    bool slow;  // its store calls are slow, so its workers sleep for nothing
};

// slowSamples: numbers of samples from 0, counted over the whole sweep.
std::vector<ScheduledSample> sweepSchedule(int minThreads, int maxThreads, const std::set<size_t>& slowSamples);

#endif
