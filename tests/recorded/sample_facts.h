// What the event log, the trace and the pacing rules tell of one sample of the recorded program,
// independently of the row it wrote: its readings, the bounds that the order of its events puts
// on its times, and the latency samples its workers take with bounds on each.
#ifndef TARNWELL_SAMPLE_FACTS_H
#define TARNWELL_SAMPLE_FACTS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recorded_run.h"
#include "sweep_schedule.h"

// Bounds on a time in seconds.
struct Span {
    double low = 0, high = 0;
};

// The latency samples of one record type, pooled over the workers, each known by its bounds.
struct TimedQueries {
    std::vector<double> low, high;
};

struct SampleFacts {
    ScheduledSample scheduled;
    uint32_t records = 0, operations = 0;  // of the load and the run trace
    std::array<uint64_t, 6> readings{};    // the meter's, in their order
    Span loadTime, runTime, averageRunTime, averageSleepTime;
    std::array<TimedQueries, 4> timed;     // by record type
    uint64_t energy(int from) const { return readings[from + 1] - readings[from]; }
};

// Whether the sample's events have the shape the facts are read from: six readings, and n
// workers that each ran the whole run trace; an explanation when not.
std::string shapeProblem(const RecordedRun& run, const SampleEvents& sample, int threads);
// Of a sample of that shape.
SampleFacts factsOf(const RecordedRun& run, const SampleEvents& sample, const ScheduledSample& scheduled);

#endif
