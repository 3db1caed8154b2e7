// The recording backend's six operations, the calls they keep and the lines they log.
#include "recording_backend.h"

#include <sys/syscall.h>
#include <unistd.h>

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
#include "recorded_program.h"

namespace recording {
namespace {

std::mutex keptLock;
std::vector<Call> kept;
std::atomic<bool> keeping{false};
std::atomic<uint64_t> counts[OperationCount];
std::atomic<uint64_t> dataCalls{0};
std::function<void(uint64_t)> callHook;
const char* const names[] = {"init", "destroy", "insert", "update", "get", "delete"};

std::set<uint64_t> slowSamples() {
    std::set<uint64_t> samples;
    const char* listed = getenv(recorded_program::slowSamplesVariable);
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

// At least 2 ms, so that two queries already outlast an interval of the recorded program; varied
// from call to call, so that the timed calls of a slow sample differ by more than the time the
// test's bounds leave open around each of them.
void sleepSlowly() {
    thread_local uint64_t calls = 0;
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + 500 * (calls++ % 7)));
}

// "<what> <handle>", for a data call " <key> <thread> <entered>": the calling thread's id and
// when the call began; the line itself is written as the call ends. A destroy tells how many
// lines the result file holds then: the sample's row must be in it.
void logEvent(Operation operation, KVDB_t* kvdb, const char* key, long long entered) {
    char handle[32];
    snprintf(handle, sizeof handle, "%p", static_cast<void*>(kvdb));
    std::string event = std::string(names[operation]) + " " + handle;
    if (key != nullptr) {
        event += " " + event_log::keyText(key) + " " + std::to_string(syscall(SYS_gettid)) + " " +
                 std::to_string(entered);
    }
    if (operation == Destroy) event += " lines " + std::to_string(event_log::resultFileLines());
    event_log::add(event);
}

int record(Operation operation, KVDB_t* kvdb, const char* key, const char* value) {
    const long long entered = event_log::monotonicNs();
    counts[operation].fetch_add(1, std::memory_order_relaxed);
    if (key != nullptr && inSlowSample()) sleepSlowly();
    if (event_log::enabled()) logEvent(operation, kvdb, key, entered);
    if (keeping.load()) {
        std::lock_guard<std::mutex> guard(keptLock);
        kept.push_back({operation, kvdb, key, value});
    }
    if (key != nullptr) {
        const uint64_t n = dataCalls.fetch_add(1) + 1;
        if (callHook) callHook(n);
    }
    return 1;
}

}  // namespace

void reset() {
    std::lock_guard<std::mutex> guard(keptLock);
    kept.clear();
    keeping.store(true);
    for (auto& c : counts) c.store(0);
    dataCalls.store(0);
    callHook = nullptr;
}

void setHook(std::function<void(uint64_t)> hook) { callHook = std::move(hook); }

uint64_t count(Operation operation) { return counts[operation].load(); }

std::vector<Call> calls() {
    std::lock_guard<std::mutex> guard(keptLock);
    return kept;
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
