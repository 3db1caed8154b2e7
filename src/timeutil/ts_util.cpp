// The timespec helpers.
#include "ts_util.h"

#include "time_rules.h"

struct timespec tsCreate(int64_t seconds, int64_t nanoseconds) {
    return timeutil::create<timespec>(seconds, nanoseconds);
}
struct timespec tsCreateF(double fSeconds) {
    return timeutil::createF<timespec>(fSeconds);
}
struct timespec tsAdd(struct timespec time1, struct timespec time2) {
    return timeutil::add(time1, time2);
}
struct timespec tsSubtract(struct timespec time1, struct timespec time2) {
    return timeutil::subtract(time1, time2);
}
int tsCompare(struct timespec time1, struct timespec time2) {
    return timeutil::compare(time1, time2);
}
double tsFloat(struct timespec time) {
    return timeutil::toFloat(time);
}
