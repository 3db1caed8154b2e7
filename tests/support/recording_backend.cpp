// The recording backend's six operations and the log they fill.
#include "recording_backend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "event_log.h"

namespace recording {
namespace {

std::mutex logLock;
std::vector<Call> log;
std::atomic<uint64_t> counts[OperationCount];
std::atomic<uint64_t> dataCalls{0};
std::function<void(uint64_t)> callHook;
const char* const names[] = {"init", "destroy", "insert", "update", "get", "delete"};

std::set<uint64_t> slowSamples() {
    std::set<uint64_t> samples;
    const char* listed = getenv("TARNWELL_RECORDING_SLOW_SAMPLES");
    std::istringstream list(listed != nullptr ? listed : "");
    for (std::string number; std::getline(list, number, ',');)
        if (!number.empty()) samples.insert(std::stoull(number));
    return samples;
}

// A sample is the span from one KVInit to the next.
bool inSlowSample() {
    static const std::set<uint64_t> slow = slowSamples();
    const uint64_t inits = counts[Init].load(std::memory_order_relaxed);
    return inits > 0 && slow.count(inits - 1) > 0;
}

void logEvent(Operation operation, KVDB_t* kvdb, const char* key) {
    if (!event_log::enabled()) return;
    char handle[32];
    snprintf(handle, sizeof handle, "%p", static_cast<void*>(kvdb));
    std::string event = std::string(names[operation]) + " " + handle;
    if (key != nullptr) event += " " + event_log::keyText(key);
    // What the result file holds when the store ends: the sample's row must be in it.
    if (operation == Destroy) event += " lines " + std::to_string(event_log::resultFileLines());
    event_log::add(event);
}

int record(Operation operation, KVDB_t* kvdb, const char* key, const char* value) {
    counts[operation].fetch_add(1, std::memory_order_relaxed);
    logEvent(operation, kvdb, key);
    if (key != nullptr && inSlowSample()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back({operation, kvdb, key, value});
    }
    if (key != nullptr) {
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
