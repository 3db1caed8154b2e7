/*
 * Builds the sweep by nested loops over thread counts, rates and samples, feeding each rate's
 * outcome back into the rate loop's condition.
 */
#include "sweep_schedule.h"

std::vector<ScheduledSample> sweepSchedule(int minThreads, int maxThreads, const std::set<size_t>& slowSamples) {
    const uint32_t firstRate = RECORDED_OPS_PER_SEC_START, bound = 20 * firstRate;
    std::vector<ScheduledSample> samples;
    int configID = 1;
    for (int n = minThreads; n <= maxThreads; ++n) {
        bool slept = true;
        // configID is never reset, so numbering runs on across thread counts.
        for (uint32_t rate = firstRate; slept && rate < bound; rate += RECORDED_OPS_PER_SEC_INCREASE, ++configID) {
            for (int s = 0; s < RECORDED_SAMPLES_PER_CONFIG; ++s) {
                // Taken before the push, the size is this sample's number.
                const bool slow = slowSamples.count(samples.size()) > 0;
                samples.push_back({n, rate, configID, slow});
                // Overwritten by each sample: with three per rate, slow 0 and 1 still let the next
                // rate run, slow 2 ends it.
                slept = !slow;
            }
        }
    }
    return samples;
}
