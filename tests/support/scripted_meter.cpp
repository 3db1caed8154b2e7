// The scripted meter's slots and the entry that hands them out in place of the RAPL meter.
#include "scripted_meter.h"

#include <cstring>
#include <mutex>

#include "energymon.h"

namespace scripted_meter {
namespace {

// Guards the reading position and the counters, which worker and test threads may touch at the
// same time.
std::mutex lock;
Script current;
size_t nextReading = 0;
int reads = 0, inits = 0, finishes = 0;

int init(energymon*) {
    std::lock_guard<std::mutex> guard(lock);
    ++inits;
    return 0;
}

uint64_t read(const energymon*) {
    std::lock_guard<std::mutex> guard(lock);
    ++reads;
    // Readings {5, 9} give 5, 9, then 0 for each further read; readCount() includes those extra
    // reads.
    return nextReading < current.readings.size() ? current.readings[nextReading++] : 0;
}

int finish(energymon*) {
    std::lock_guard<std::mutex> guard(lock);
    ++finishes;
    return 0;
}

char* source(char* buffer, size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    strncpy(buffer, current.source.c_str(), size);
    // strncpy writes no terminator when the text fills the buffer: with size 4, "Scripted meter"
    // becomes "Scr". Size 0 leaves the buffer untouched.
    if (size > 0) buffer[size - 1] = '\0';
    return buffer;
}

uint64_t interval(const energymon*) { return current.interval; }
uint64_t precision(const energymon*) { return current.precision; }
int exclusive(void) { return 0; }

}  // namespace

// Rewinds the readings and clears the counters, so each script starts from a fresh state.
void set(const Script& script) {
    std::lock_guard<std::mutex> guard(lock);
    current = script;
    nextReading = 0;
    reads = inits = finishes = 0;
}

int readCount() {
    std::lock_guard<std::mutex> guard(lock);
    return reads;
}
int initCount() {
    std::lock_guard<std::mutex> guard(lock);
    return inits;
}
int finishCount() {
    std::lock_guard<std::mutex> guard(lock);
    return finishes;
}

}  // namespace scripted_meter

extern "C" int energymon_get_default(energymon* em) {
    using namespace scripted_meter;
    // A scripted failure returns before em is touched, so its slots stay unset.
    if (current.getDefaultResult != 0) return current.getDefaultResult;
    em->finit = init;
    em->fread = read;
    em->ffinish = finish;
    em->fsource = source;
    em->finterval = interval;
    em->fprecision = precision;
    em->fexclusive = exclusive;
    // The slots work on this namespace's variables, so every record handed out shares one script
    // and one set of counters.
    em->state = nullptr;
    return 0;
}
