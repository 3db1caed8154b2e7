// The energy of a phase from its two readings, and the message when one of them failed.
#include "energy_readings.h"

#include <cerrno>
#include <cstdio>

#include "energymon.h"

namespace {

struct MeasuredPhase {
    const char* phase = "";
    int configID = 0;
    int sample = 0;
};
MeasuredPhase measured;
bool meterHasCounted = false;

bool failed(uint64_t reading) {
    const bool fails = reading == 0 && meterHasCounted;
    meterHasCounted = meterHasCounted || reading != 0;
    return fails;
}

}  // namespace

uint64_t readEnergy(const energymon& em) {
    errno = 0;
    const uint64_t reading = em.fread(&em);
    if (reading == 0 && errno != 0) meterHasCounted = true;
    return reading;
}

void measureEnergyOf(const char* phase, int configID, int sample) {
    measured = {phase, configID, sample};
}

uint64_t energyBetween(uint64_t start_uj, uint64_t end_uj) {
    // Judged in their order: a start reading above 0 makes an end reading of 0 a failure.
    const bool startFailed = failed(start_uj);
    const bool endFailed = failed(end_uj);
    if (!startFailed && !endFailed) return end_uj - start_uj;
    fprintf(stderr, "a meter reading failed: the %s phase of ConfigID %d, sample %d, gets energy 0\n",
            measured.phase, measured.configID, measured.sample);
    return 0;
}
