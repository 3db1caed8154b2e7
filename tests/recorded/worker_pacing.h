// What the pacing rules make a run worker of the recorded program do with the run trace, worked
// out from the rules alone: the queries of its partial first interval, the records of each loop
// interval, the shift of its grid and which queries it times.
#ifndef TARNWELL_WORKER_PACING_H
#define TARNWELL_WORKER_PACING_H

#include <cstdint>
#include <vector>

// Queries of one worker's interval: its share of the rate over the interval, whole queries.
uint64_t opsPerInterval(uint32_t rate, int threads);

struct LoopInterval {
    uint64_t number;       // from 1
    uint64_t first, end;   // the records it runs, [first, end)
    bool timed;            // its last query, record end - 1, is timed
};

struct WorkerPlan {
    uint64_t partialRecords;    // run before the grid starts; none for worker 0
    long long gridOffsetNs;     // of the grid against the phase's start
    std::vector<LoopInterval> intervals;
};

// Worker `worker` of `threads`, with ops (at least 1) queries per interval, over `records`: one
// interval in every latencySampleInterval is sampled, never the first, staggered by the worker's
// number; a sampled interval times its last query when one is left for it.
WorkerPlan planOf(uint64_t ops, int threads, int worker, uint64_t records);

#endif
