// The timespec helpers.
#include "ts_util.h"

#include "calendar_text.h"
#include "time_rules.h"
#include "tv_util.h"

struct timespec tsCreate(int64_t seconds, int64_t nanoseconds) {
    return timeutil::create<timespec>(seconds, nanoseconds);
}
struct timespec tsCreateF(double fSeconds) {
    return timeutil::createF<timespec>(fSeconds);
}
struct timespec tsAdd(struct timespec time1, struct timespec time2) {
    return timeutil::add(time1, time2);
}
// The borrow in numbers: (5, 200000000) minus (3, 900000000) gives 2 seconds, then (1, 300000000).
struct timespec tsSubtract(struct timespec time1, struct timespec time2) {
    return timeutil::subtract(time1, time2);
}
int tsCompare(struct timespec time1, struct timespec time2) {
    return timeutil::compare(time1, time2);
}
// A double near today's Epoch seconds resolves only some 240 ns, so subtract first and convert the
// difference, as execTimedQuery does.
double tsFloat(struct timespec time) {
    return timeutil::toFloat(time);
}

const char* tsShow(struct timespec binaryTime, bool inLocal, const char* format) {
    static timeutil::ShowStore store;
    struct tm fields;
    // On failure fields stays uninitialised, so null goes on in its place; the empty text still
    // uses up one of the four buffers.
    const bool known = timeutil::breakDown(binaryTime.tv_sec, inLocal, &fields);
    // The remainder keeps the sign of tv_nsec, and a surplus second never reaches the text.
    return timeutil::showInNextBuffer(store, known ? &fields : nullptr, format,
                                      (binaryTime.tv_nsec % 1'000'000'000) / 1000, 6);
}

struct timespec tsTOD(void) {
    const struct timeval now = tvTOD();
    // At most 999,999 * 1000, so the result stays normalised; a failed clock reading arrives as
    // (0, 0).
    return {now.tv_sec, now.tv_usec * 1000};
}
