// The breakdown into calendar time and the rotating Show buffers.
#include "calendar_text.h"

#include <cstdio>

namespace timeutil {

bool breakDown(time_t seconds, bool inLocal, struct tm* fields) {
    // The C library's record is shared by every caller, so it is copied at once.
    const struct tm* shared = inLocal ? localtime(&seconds) : gmtime(&seconds);
    if (shared == nullptr) return false;
    *fields = *shared;
    return true;
}

const char* showInNextBuffer(ShowStore& store, const struct tm* fields, const char* format,
                             long fraction, int fractionDigits) {
    store.current = (store.current + 1) % kShowBuffers;
    char* text = store.asciiTime[store.current];
    text[0] = '\0';
    if (fields == nullptr) return text;
    const size_t length = strftime(text, kShowSize, format ? format : "%Y-%j-%H:%M:%S", fields);
    // strftime leaves the buffer undefined when the text does not fit; it gives 0 then.
    text[length] = '\0';
    if (format == nullptr)
        snprintf(text + length, kShowSize - length, ".%0*ld", fractionDigits, fraction);
    return text;
}

}  // namespace timeutil
