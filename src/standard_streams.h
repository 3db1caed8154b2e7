// Making sure descriptors 0, 1 and 2 are open before the program opens any file of its own.
#ifndef TARNWELL_STANDARD_STREAMS_H
#define TARNWELL_STANDARD_STREAMS_H

// Opens /dev/null (read and write) on each of descriptors 0, 1 and 2 that is closed; stops the
// program with status 1 when it cannot.
void openClosedStandardStreams(void);

#endif
