// The breakdown of seconds into calendar time and the rotating text buffers of tsShow and tvShow,
// shared by both families.
#ifndef TARNWELL_CALENDAR_TEXT_H
#define TARNWELL_CALENDAR_TEXT_H

#include <time.h>

#include <cstddef>

namespace timeutil {

constexpr size_t kShowSize = 64;
constexpr int kShowBuffers = 4;

// One Show function's texts; a text stays valid until the fourth later call of that function.
struct ShowStore {
    char asciiTime[kShowBuffers][kShowSize];
    int current;  // the buffer written last
};

// Copies the C library's breakdown of seconds (local time or UTC) into *fields; false, with
// *fields untouched, when the C library gives no record.
bool breakDown(time_t seconds, bool inLocal, struct tm* fields);

// Moves the rotation on and writes fields into the next buffer with the caller's format, or with
// the default format followed by "." and the fraction in fractionDigits digits. An empty text
// where fields is null or the caller's text does not fit.
const char* showInNextBuffer(ShowStore& store, const struct tm* fields, const char* format,
                             long fraction, int fractionDigits);

}  // namespace timeutil

#endif
