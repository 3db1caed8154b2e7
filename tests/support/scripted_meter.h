// An energy meter for tests: energymon_get_default fills the record with slots that return
// scripted values, so the driver's readings can be checked exactly. Every slot call also goes to
// the event log.
#ifndef TARNWELL_SCRIPTED_METER_H
#define TARNWELL_SCRIPTED_METER_H

#include <cstdint>
#include <string>
#include <vector>

namespace scripted_meter {

struct Script {
    int getDefaultResult = 0;
    std::string source = "Scripted meter";
    uint64_t precision = 7;
    uint64_t interval = 1000;
    std::vector<uint64_t> readings;  // returned by successive reads; 0 once they are used up
};

// Safe to call before main: a program's own unit may script its meter as it starts.
void set(const Script& script);
int readCount();
int initCount();
int finishCount();

}  // namespace scripted_meter

#endif
