// An errno value for which strerror gives no text in the aperror tests, as some C libraries do.
#ifndef TARNWELL_MISSING_ERROR_TEXT_H
#define TARNWELL_MISSING_ERROR_TEXT_H

constexpr int kErrnoWithoutText = 4000;

#endif
