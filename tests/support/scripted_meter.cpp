// The scripted meter's slots and the entry that hands them out in place of the RAPL meter.
#include "scripted_meter.h"

#include <cstring>
#include <mutex>

#include "energymon.h"
#include "event_log.h"

namespace scripted_meter {
namespace {

// One script and one set of counts for the whole process: the slots advance them, set() starts
// them over, and the count functions read them under the same lock.
struct State {
    std::mutex lock;
    Script current;
    size_t nextReading = 0;
    int reads = 0, inits = 0, finishes = 0;
};

// Made on first use, so that a script set before main finds it.
State& state() {
    static State s;
    return s;
}

int init(energymon*) {
    event_log::add("meter init");
    std::lock_guard<std::mutex> guard(state().lock);
    ++state().inits;
    return 0;
}

// Takes the next scripted reading and counts the call even when none is left: with readings {5,
// 9}, three calls return 5, 9 and 0, and readCount() is 3. The lock is released before the log
// line is written.
uint64_t read(const energymon*) {
    State& s = state();
    uint64_t reading = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.reads;
        if (s.nextReading < s.current.readings.size()) reading = s.current.readings[s.nextReading++];
    }
    event_log::add("meter read " + std::to_string(reading));
    return reading;
}

int finish(energymon*) {
    // Whether the result file is still open when the meter is finished.
    event_log::add("meter finish " + std::string(event_log::resultFileLines() < 0 ? "closed" : "open"));
    std::lock_guard<std::mutex> guard(state().lock);
    ++state().finishes;
    return 0;
}

char* source(char* buffer, size_t size) {
    event_log::add("meter source");
    std::lock_guard<std::mutex> guard(state().lock);
    // strncpy adds no terminator when the text fills the buffer, so the last byte is set by hand:
    // "Scripted meter" with size 8 becomes "Scripte". Size 0 writes nothing.
    strncpy(buffer, state().current.source.c_str(), size);
    if (size > 0) buffer[size - 1] = '\0';
    return buffer;
}

uint64_t interval(const energymon*) {
    event_log::add("meter interval");
    return state().current.interval;
}
uint64_t precision(const energymon*) {
    event_log::add("meter precision");
    return state().current.precision;
}
int exclusive(void) { return 0; }

}  // namespace

void set(const Script& script) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.current = script;
    // A new script starts at its first reading with all counts at zero, so nothing carries over
    // from the one before.
    s.nextReading = 0;
    s.reads = s.inits = s.finishes = 0;
}

int readCount() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().reads;
}
int initCount() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().inits;
}
int finishCount() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().finishes;
}

}  // namespace scripted_meter

extern "C" int energymon_get_default(energymon* em) {
    using namespace scripted_meter;
    // A scripted failure returns before any slot is filled, so em stays as the caller passed it.
    if (state().current.getDefaultResult != 0) return state().current.getDefaultResult;
    em->finit = init;
    em->fread = read;
    em->ffinish = finish;
    em->fsource = source;
    em->finterval = interval;
    em->fprecision = precision;
    em->fexclusive = exclusive;
    em->state = nullptr;
    return 0;
}
