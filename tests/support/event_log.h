// The calls that a program's store and meter get, in one order, for a test that runs the whole
// program: with TARNWELL_EVENT_LOG naming a file (recorded_program.h), every event is appended to
// it as a line "<monotonic nanoseconds> <event>" when it happens, so a program that is killed or
// stops with exit keeps what it did up to then. Without the variable nothing is written. One lock
// orders the lines, and with them the calls of all threads that log.
#ifndef TARNWELL_EVENT_LOG_H
#define TARNWELL_EVENT_LOG_H

#include <string>

namespace event_log {

// Whether events are written; false when TARNWELL_EVENT_LOG is not set.
bool enabled();
void add(const std::string& event);
// A reading of CLOCK_MONOTONIC in nanoseconds, the clock of the lines.
long long monotonicNs();
// The first TARNWELL_EVENT_LOG_KEY_LENGTH bytes of key as text (the store is not told the key
// length, as a real backend is built for it).
std::string keyText(const char* key);
// How many lines the program's open result file (the descriptor of a ".csv" file) holds, read
// through that descriptor, whatever name the file has by now; -1 when it has none open.
int resultFileLines();

}  // namespace event_log

#endif
