#include "open_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void stopCannotOpen(const char* name) {
    const int cause = errno;
    perror("can not open file");
    errno = cause;  // perror may change errno; the second line names the same cause
    perror(name);
    exit(1);
}
