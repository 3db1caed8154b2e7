// The timeval helpers.
#include "tv_util.h"

#include "calendar_text.h"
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

const char* tvShow(struct timeval binaryTime, bool inLocal, const char* format) {
    static timeutil::ShowStore store;
    struct tm fields;
    return timeutil::showInNextBuffer(store, tvT2TM(binaryTime.tv_sec, inLocal, &fields), format,
                                      (binaryTime.tv_usec % 1'000'000) / 1000, 3);
}

struct timeval tvTOD(void) {
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0) return {0, 0};
    return now;
}

static struct tm breakdown19th;

struct tm* tvT2TM(time_t seconds, bool inLocal, struct tm* ymdhms) {
    struct tm* target = ymdhms ? ymdhms : &breakdown19th;
    return timeutil::breakDown(seconds, inLocal, target) ? target : nullptr;
}

time_t tvTM2T(struct tm* ymdhms) {
    return mktime(ymdhms);
}

struct timeval tvTruncate(struct timeval fullTime, TvUnit unit) {
    struct tm fields;
    if (tvT2TM(fullTime.tv_sec, false, &fields) == nullptr) return {-1, 0};
    switch (unit) {
        case TvDecade:
            // tm_year counts from 1900, so years before it truncate up toward 1900.
            fields.tm_year = fields.tm_year / 10 * 10;
            [[fallthrough]];
        case TvYear:
            fields.tm_mon = 0;
            [[fallthrough]];
        case TvMonth:
            fields.tm_mday = 1;
            [[fallthrough]];
        case TvWeek:
        case TvDay:
            fields.tm_hour = 0;
            [[fallthrough]];
        case TvHour:
            fields.tm_min = 0;
            [[fallthrough]];
        case TvMinute:
            fields.tm_sec = 0;
            break;
        default:
            break;
    }
    fields.tm_isdst = -1;
    if (unit == TvWeek) {
        // Only for the weekday of the truncated day; the day of the month may go to zero or
        // below, and the next conversion carries it into the previous month. That conversion
        // keeps the daylight-saving flag this one found.
        tvTM2T(&fields);
        fields.tm_mday -= fields.tm_wday;
    }
    // The UTC fields are read as local time: in a zone east of UTC the result lies before the UTC
    // start of the unit, in a zone west of it after.
    return {tvTM2T(&fields), 0};
}

// One field as a signed 32-bit XDR integer. On a 64-bit system libtirpc's xdr_long does not
// sign-extend what it decodes (FF FF FF FF gives 4294967295), so a decoded field is read again
// from its low 32 bits.
static bool_t xdrSigned32(XDR* xdrStream, long* field) {
    if (!xdr_long(xdrStream, field)) return 0;
    if (xdrStream->x_op == XDR_DECODE)
        *field = static_cast<int32_t>(static_cast<uint32_t>(*field));
    return 1;
}

static bool fitsSigned32(const struct timeval& time) {
    auto fits = [](long field) { return field >= INT32_MIN && field <= INT32_MAX; };
    return fits(time.tv_sec) && fits(time.tv_usec);
}

bool_t xdr_timeval(XDR* xdrStream, struct timeval* time) {
    // libtirpc's xdr_long encodes the low 32 bits of any long and reports success, so a field
    // past the signed range (a time after January 2038) would decode as another time. Both are
    // checked before either is written, so a refused value leaves no half of itself on the stream.
    if (xdrStream->x_op == XDR_ENCODE && !fitsSigned32(*time)) return 0;
    if (!xdrSigned32(xdrStream, &time->tv_sec)) return 0;
    if (!xdrSigned32(xdrStream, &time->tv_usec)) return 0;
    return 1;
}
