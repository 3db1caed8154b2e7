#include "worker_pacing.h"

#include <algorithm>

uint64_t opsPerInterval(uint32_t rate, int threads) {
    return uint64_t{rate} * RECORDED_INTERVAL_MS / (1000 * static_cast<uint64_t>(threads));
}

WorkerPlan planOf(uint64_t ops, int threads, int worker, uint64_t records) {
    const uint64_t n = static_cast<uint64_t>(threads), k = static_cast<uint64_t>(worker);
    const uint64_t every = RECORDED_LATENCY_SAMPLE_INTERVAL;
    WorkerPlan plan;
    // k/n of an interval, and k times a worker's whole share of an interval's queries.
    plan.gridOffsetNs = static_cast<long long>(RECORDED_INTERVAL_MS * 1000000ULL * k / n);
    plan.partialRecords = std::min(records, ops / n * k);
    const uint64_t firstSampled = k % every + 2;
    for (uint64_t m = 1, first = plan.partialRecords; first < records; ++m, first += ops) {
        const uint64_t end = std::min(records, first + ops);
        const bool sampled = m >= firstSampled && (m - firstSampled) % every == 0;
        // The untimed queries come first; a cut interval has no query left for the timed one.
        plan.intervals.push_back({m, first, end, sampled && end - first == ops});
    }
    return plan;
}
