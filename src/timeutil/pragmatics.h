// Small types that the time utilities share.
#ifndef TARNWELL_PRAGMATICS_H
#define TARNWELL_PRAGMATICS_H

// A saved value of errno.
typedef int errno_t;

#endif
