// The timeval helpers.
#include "tv_util.h"

#include "time_rules.h"

struct timeval tvCreate(int64_t seconds, int64_t microseconds) {
    return timeutil::create<timeval>(seconds, microseconds);
}
struct timeval tvCreateF(double fSeconds) {
    return timeutil::createF<timeval>(fSeconds);
}
struct timeval tvAdd(struct timeval time1, struct timeval time2) {
    return timeutil::add(time1, time2);
}
struct timeval tvSubtract(struct timeval time1, struct timeval time2) {
    return timeutil::subtract(time1, time2);
}
int tvCompare(struct timeval time1, struct timeval time2) {
    return timeutil::compare(time1, time2);
}
double tvFloat(struct timeval time) {
    return timeutil::toFloat(time);
}
