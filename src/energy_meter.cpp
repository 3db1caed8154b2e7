// Obtaining the meter and measuring idle energy; every call comes from the main thread.
#include "energy_meter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "benchmark.h"
#include "energy_readings.h"
#include "ts_util.h"

extern "C" void initEnergymon(energymon& em) {
    if (energymon_get_default(&em) != 0) {
        perror("energymon fails to initialize");
        exit(1);
    }
    char energySource[256];
    em.fsource(energySource, sizeof energySource - 1);
    const uint64_t precision = em.fprecision(&em);
    const uint64_t interval = em.finterval(&em);
    printf("EnergyMon initialize source framework: %s \n\tPrecision %lu microjoule\n\tInterval %lu microseconds\n",
           energySource, static_cast<unsigned long>(precision), static_cast<unsigned long>(interval));
    em.finit(&em);  // a meter that cannot start reads 0 from here on, and the run goes on
}

extern "C" double messureIdleEnergy(const energymon& em) {
    const uint64_t start_uj = readEnergy(em);
    // To a deadline rather than for a span, so that a signal which cuts the sleep short is slept
    // through: no signal ends an idle period.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline = tsAdd(deadline, tsCreate(IdleDurationSeconds, 0));
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    const uint64_t end_uj = readEnergy(em);
    return static_cast<double>(energyBetween(start_uj, end_uj));
}
