// The driver's two energy-meter routines: obtaining the meter at start-up, and the idle energy
// of every sample.
#ifndef TARNWELL_ENERGY_METER_H
#define TARNWELL_ENERGY_METER_H

#include "energymon.h"

// Obtains the meter (stops the program with status 1 when there is none), prints its source,
// precision and interval, then starts it.
extern "C" void initEnergymon(energymon& em);
// Microjoules the meter counts over a sleep of IdleDurationSeconds, which a caught signal does
// not shorten; 0 when a reading failed.
extern "C" double messureIdleEnergy(const energymon& em);

#endif
