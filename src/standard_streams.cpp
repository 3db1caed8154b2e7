// A program started with a standard stream closed would give that descriptor to the first file
// it opens, a trace or the result file, and printf or perror would then write into it. With
// /dev/null in every such place, progress and error text only ever reach the streams meant.
#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void openClosedStandardStreams(void) {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor, and every lower standard one is open by now,
        // so /dev/null lands on this one.
        if (open("/dev/null", O_RDWR) != descriptor) {
            perror("can not open /dev/null in place of a closed standard stream");
            exit(1);
        }
    }
}
