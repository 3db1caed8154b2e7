/*
 * Runs one phase on real threads, with the calling thread measuring through startTest while the
 * workers execute.
 */
#include "phase_runner.h"

#include <pthread.h>

#include <stdexcept>
#include <vector>

#include "phase.h"

PhaseRun runPhase(threadParam_t* tp, int n, void* (*worker)(void*), int duration, const energymon& em) {
    // The extra place is for the calling thread.
    pthread_barrier_init(&Barrier, nullptr, static_cast<unsigned>(n) + 1);
    std::vector<pthread_t> threads(n);
    for (int t = 0; t < n; ++t) {
        if (pthread_create(&threads[t], nullptr, worker, &tp[t]) != 0) throw std::runtime_error("pthread_create");
    }
    PhaseRun run;
    startTest(run.energy, run.time, em, duration);
    // Joining first means no worker still uses the barrier when it is destroyed, and the tp
    // records are final when the caller reads them.
    for (int t = 0; t < n; ++t) pthread_join(threads[t], nullptr);
    pthread_barrier_destroy(&Barrier);
    return run;
}

energymon scriptedMeter() {
    energymon em;
    if (energymon_get_default(&em) != 0) throw std::runtime_error("no meter");
    return em;
}
