// The error printer: a caller's message followed by the text of errno, switched on by the program
// or by the environment variable APERROR_PRINT.
#ifndef TARNWELL_APERROR_H
#define TARNWELL_APERROR_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero while the printer writes; 0 at start. Unless the program sets it, the first call that
// finds it 0 sets it once from atoi of APERROR_PRINT (an unset variable leaves it 0).
extern int aperror_print;
// The printer's stream; null stands for stderr, which the first call that prints puts here.
extern FILE* aperror_file;

// While printing is on: the caller's printf text, then strerror(errno) (or "invalid ERRNO code"
// when there is none) and a newline, as two writes. errno is unchanged after the call.
void aperror(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif
