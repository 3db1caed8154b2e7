// The record executor's stop for a worker whose records are used up, kept out of the hot path.
#include "query_executor.h"

#include <cstdio>
#include <cstdlib>

extern "C" void stopUsedUpRange(uint64_t id, uint64_t numQueries) {
    fprintf(stderr, "worker %lu has executed all %lu records of its range\n", static_cast<unsigned long>(id),
            static_cast<unsigned long>(numQueries));
    exit(1);
}
