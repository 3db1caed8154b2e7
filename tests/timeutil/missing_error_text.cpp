// Replaces the C library's strerror in the aperror tests: no text for kErrnoWithoutText, the
// library's own text for every other value.
#include "missing_error_text.h"

#include <cstring>

extern "C" char* strerror(int errnum) noexcept {
    return errnum == kErrnoWithoutText ? nullptr : const_cast<char*>(strerrordesc_np(errnum));
}
