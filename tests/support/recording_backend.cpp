// The recording backend's six operations and the log they fill.
#include "recording_backend.h"

#include <atomic>
#include <mutex>

namespace recording {
namespace {

// Guards log; the counters are atomic. callHook is read without the lock, so reset() and setHook()
// belong before the workers start or after they are joined.
std::mutex logLock;
std::vector<Call> log;
std::atomic<uint64_t> counts[OperationCount];
std::atomic<uint64_t> dataCalls{0};
std::function<void(uint64_t)> callHook;

int record(Operation operation, KVDB_t* kvdb, const char* key, const char* value) {
    // Relaxed is enough for a plain tally that orders no other data.
    counts[operation].fetch_add(1, std::memory_order_relaxed);
    {
        // The inner block releases the lock before the hook runs, so a hook may sleep or call
        // calls() without blocking other workers or itself.
        std::lock_guard<std::mutex> guard(logLock);
        // Stores the pointers, not the bytes behind them.
        log.push_back({operation, kvdb, key, value});
    }
    if (key != nullptr) {
        // fetch_add returns the old value, so the first data call is 1 and no two calls share a
        // number.
        const uint64_t n = dataCalls.fetch_add(1) + 1;
        if (callHook) callHook(n);
    }
    return 1;
}

}  // namespace

void reset() {
    std::lock_guard<std::mutex> guard(logLock);
    log.clear();
    for (auto& c : counts) c.store(0);
    dataCalls.store(0);
    callHook = nullptr;
}

void setHook(std::function<void(uint64_t)> hook) { callHook = std::move(hook); }

uint64_t count(Operation operation) { return counts[operation].load(); }

// Returns a copy, which later calls do not change.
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
