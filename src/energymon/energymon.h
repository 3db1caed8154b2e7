// The energy meter record: a set of operation slots that a meter implementation fills, and the
// entry that hands out the default meter. Callers use a meter only through these slots.
#ifndef TARNWELL_ENERGYMON_H
#define TARNWELL_ENERGYMON_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct energymon;

// Starts the meter; 0 on success, non-zero on failure (the cause is printed on standard error).
typedef int (*energymon_init)(struct energymon* em);
// The energy counted since some fixed point, in microjoules: a cumulative total, so the energy
// between two readings is their difference. 0 when the reading fails, then with errno set to why,
// or when the meter is not started.
typedef uint64_t (*energymon_read_total)(const struct energymon* em);
// Stops the meter and releases what the start took; 0 on success, non-zero on failure (also when
// the meter was never started).
typedef int (*energymon_finish)(struct energymon* em);
// Copies the meter's source name into buffer, up to its terminator but never more than size
// bytes; when the name fills all size bytes, the last of them becomes the terminator. Returns
// buffer.
typedef char* (*energymon_get_source)(char* buffer, size_t size);
// The meter's refresh interval, in microseconds.
typedef uint64_t (*energymon_get_interval)(const struct energymon* em);
// The meter's precision, in microjoules.
typedef uint64_t (*energymon_get_precision)(const struct energymon* em);
// Non-zero when the meter needs exclusive use of its source.
typedef int (*energymon_is_exclusive)(void);

typedef struct energymon {
    energymon_init finit;
    energymon_read_total fread;
    energymon_finish ffinish;
    energymon_get_source fsource;
    energymon_get_interval finterval;
    energymon_get_precision fprecision;
    energymon_is_exclusive fexclusive;
    void* state;  // the implementation's own; null until finit succeeds and after ffinish
} energymon;

// Fills em with the default meter's operations (the RAPL package counters) and an empty state;
// 0 on success, non-zero with errno set on failure (em null).
int energymon_get_default(energymon* em);

#ifdef __cplusplus
}
#endif

#endif
