// A caller of the timespec helpers written in C: the header and the plain functions as C code
// meets them.
#include "ts_c_caller.h"

const char* c_show_sum(struct timespec start, double seconds, bool inLocal, const char* format) {
    return tsShow(tsAdd(start, tsCreateF(seconds)), inLocal, format);
}
