// A store backend for tests: it counts the calls it gets and, once reset() has been called, keeps
// what each call was given, so a unit test sees exactly what the driver sends. Linked into a whole
// program (kv_recording, steered as recorded_program.h says), it keeps nothing in memory; it
// writes every call to the event log instead, and sleeps 2 to 5 ms in every data call of the
// samples that TARNWELL_RECORDING_SLOW_SAMPLES lists, so that their run workers overrun every
// interval and sleep for none.
//
// Safe under concurrent calls, and for that its locks (the kept calls', the event log's) order
// the workers' calls one after another: under ThreadSanitizer a program linked with this store
// hides the races of the driver between its workers. The programs linked with the dummy store
// are the ones that find them.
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

// Clears the kept calls, the counts and the hook, and keeps every call from now on.
void reset();
// Runs hook(n) after the n-th data call (from 1), on the calling worker's thread; set it before
// the workers start.
void setHook(std::function<void(uint64_t)> hook);
uint64_t count(Operation operation);
std::vector<Call> calls();

}  // namespace recording

#endif
