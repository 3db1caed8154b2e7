// The recording backend's six operations and the log they fill.
#include "recording_backend.h"

#include <atomic>
#include <mutex>

namespace recording {
namespace {

std::mutex logLock;
std::vector<Call> log;
std::atomic<uint64_t> counts[OperationCount];

int record(Operation operation, KVDB_t* kvdb, const char* key, const char* value) {
    counts[operation].fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(logLock);
    log.push_back({operation, kvdb, key, value});
    return 1;
}

}  // namespace

void reset() {
    std::lock_guard<std::mutex> guard(logLock);
    log.clear();
    for (auto& c : counts) c.store(0);
}

uint64_t count(Operation operation) { return counts[operation].load(); }

std::vector<Call> calls() {
    std::lock_guard<std::mutex> guard(logLock);
    return log;
}

}  // namespace recording

using recording::record;

extern "C" {
int KVInit(KVDB_t* kvdb) { return record(recording::Init, kvdb, nullptr, nullptr); }
int KVDestroy(KVDB_t* kvdb) { return record(recording::Destroy, kvdb, nullptr, nullptr); }
int KVInsert(KVDB_t* kvdb, const char* key, const char* value) {
    return record(recording::Insert, kvdb, key, value);
}
int KVUpdate(KVDB_t* kvdb, const char* key, const char* value) {
    return record(recording::Update, kvdb, key, value);
}
int KVGet(KVDB_t* kvdb, const char* key, char* value) { return record(recording::Get, kvdb, key, value); }
int KVDelete(KVDB_t* kvdb, const char* key) { return record(recording::Delete, kvdb, key, nullptr); }
}
