// Runs one measured phase the way the sweep does: a barrier for n workers and the caller,
// n workers over records tp[0..n-1], startTest, then the joins.
#ifndef TARNWELL_PHASE_RUNNER_H
#define TARNWELL_PHASE_RUNNER_H

#include <cstdint>

#include "benchmark.h"
#include "energymon.h"

struct PhaseRun {
    uint64_t energy = 0;
    double time = 0;
};

PhaseRun runPhase(threadParam_t* tp, int n, void* (*worker)(void*), int duration, const energymon& em);

// A meter from the scripted energymon_get_default.
energymon scriptedMeter();

#endif
