// A caller of the timespec helpers written in C, so that their header is compiled as C.
#ifndef TARNWELL_TESTS_TS_C_CALLER_H
#define TARNWELL_TESTS_TS_C_CALLER_H

// Included alone, so the C unit shows that the header brings everything its declarations need.
#include "ts_util.h"

#ifdef __cplusplus
extern "C" {
#endif

// start + seconds, summed by the timespec helpers, as tsShow gives it in local time or UTC.
const char* c_show_sum(struct timespec start, double seconds, bool inLocal, const char* format);

#ifdef __cplusplus
}
#endif

#endif
