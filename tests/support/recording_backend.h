// A store backend for tests: it counts the calls it gets and keeps what each call was given, so a
// test sees exactly what the driver sends. Safe under concurrent calls. Linked into a whole
// program (kv_recording), it also writes every call to the event log, and sleeps a millisecond in
// every data call of the samples that TARNWELL_RECORDING_SLOW_SAMPLES lists (numbers from 0, by
// comma), so that their run workers overrun every interval and sleep for none.
#ifndef TARNWELL_RECORDING_BACKEND_H
#define TARNWELL_RECORDING_BACKEND_H

#include <cstdint>
#include <functional>
#include <vector>

#include "interfaceKV.h"

namespace recording {

enum Operation { Init, Destroy, Insert, Update, Get, Delete, OperationCount };

struct Call {
    Operation operation;
    KVDB_t* kvdb;
    const char* key;    // null for Init and Destroy
    const char* value;  // what the driver passed; null for Delete, Init and Destroy
};

// Clears the log, the counts and the hook.
void reset();
// Runs hook(n) after the n-th data call (from 1), on the calling worker's thread; set it before
// the workers start.
void setHook(std::function<void(uint64_t)> hook);
uint64_t count(Operation operation);
std::vector<Call> calls();

}  // namespace recording

#endif
