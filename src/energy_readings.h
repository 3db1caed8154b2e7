// The energy between two readings of the cumulative meter, with a failed reading kept out of
// every difference. Main thread only, like every call to the meter.
#ifndef TARNWELL_ENERGY_READINGS_H
#define TARNWELL_ENERGY_READINGS_H

#include <stdint.h>

struct energymon;

// One reading of the meter. A meter that says a reading failed (errno) has counters, so from
// then on every reading of 0 counts as failed, the first reading of the run included.
uint64_t readEnergy(const energymon& em);
// Names what the next two readings measure, for the message when one of them fails: phase
// ("idle", "load" or "run") of sample number sample (counted from 0, as the progress lines do)
// of configuration configID.
void measureEnergyOf(const char* phase, int configID, int sample);
// The microjoules from start_uj to end_uj, modulo 2^64 like the counter; 0 when either reading
// failed, with a line on standard error that names the phase. A failed reading is 0, and a
// reading of 0 counts as failed once the meter has read more than 0 or has said a reading
// failed: a meter without counters reads 0 throughout, has said why at start-up, and adds no
// line.
uint64_t energyBetween(uint64_t start_uj, uint64_t end_uj);

#endif
