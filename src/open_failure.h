// The stop shared by every file the driver cannot open: a fixed line, then a line naming what
// was opened, both with the one cause.
#ifndef TARNWELL_OPEN_FAILURE_H
#define TARNWELL_OPEN_FAILURE_H

// perror("can not open file"), then perror(name) (null: the cause alone), then exit status 1.
[[noreturn]] void stopCannotOpen(const char* name);

#endif
