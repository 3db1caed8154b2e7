// The meter script of the recorded program: reading k (from 0) is 1000·k·(k+1)/2 microjoules, so
// the energy between reading k and the next is 1000·(k+1) and every span a sample measures
// differs from every other; a test recomputes each cell from where its readings stand.
#include <cstdint>

#include "scripted_meter.h"

namespace {

const bool scripted = [] {
    scripted_meter::Script script;
    script.source = "Growing readings";
    for (uint64_t k = 0; k < 100000; ++k) script.readings.push_back(1000 * k * (k + 1) / 2);
    scripted_meter::set(script);
    return true;
}();

}  // namespace
