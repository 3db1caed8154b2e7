// What the two walks over a loaded body share: the run-trace check and the split of the load
// trace into segments.
#ifndef TARNWELL_TRACE_WALK_H
#define TARNWELL_TRACE_WALK_H

#include <stdint.h>

#include "binarytrace.h"

extern "C" {

// Bytes of a record of the given type, 0 for an unknown type.
uint64_t recordLength(uint8_t type, const traceConfig_t* trace);
// Stops the program: record (counted from 0) of a walk over rol's body does not fit in it.
[[noreturn]] void stopShortTrace(RunOrLoad_T rol, uint64_t record, uint64_t counted);
}

#endif
