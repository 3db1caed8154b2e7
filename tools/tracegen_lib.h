// Builds load/run trace pairs in memory from a few parameters, and the broken variants the tests
// need. Deterministic for a seed.
#ifndef TARNWELL_TRACEGEN_LIB_H
#define TARNWELL_TRACEGEN_LIB_H

#include <cstdint>
#include <string>

#include "binarytrace.h"

struct TraceSpec {
    uint32_t keyLength = 16;
    uint32_t fieldLength = 100;
    uint32_t recordCount = 100;     // load records
    uint32_t operationCount = 100;  // run records
    float readProportion = 0.5f;    // run record types; what the three leave are deletes
    float insertProportion = 0.25f;
    float updateProportion = 0.2f;
    uint8_t requestDistribution = 0;
    uint64_t seed = 1;
    std::string loadTypes = std::string(1, static_cast<char>(QINSERT));  // cycled over load records
    std::string runTypes = {};  // when not empty, cycled over run records in place of the proportions
};

struct TracePair {
    std::string load;  // header and body, as the file holds them
    std::string run;
};

enum class Variant {
    none,
    shortHeader,    // the run trace ends inside its header
    headerDiffers,  // the run header's distribution byte differs from the load header's
    badType,        // a counted run record has the type byte 4
    truncated,      // the run body ends inside its last counted record
    noU,            // a load key does not begin with "u"
};

struct TraceSizes {
    uint64_t load;  // bytes, header included; UINT64_MAX when past what memory can address
    uint64_t run;
};

traceConfig_t traceHeader(const TraceSpec& spec);
// The sizes of the traces makeTracePair builds, found without building them.
TraceSizes traceSizes(const TraceSpec& spec);
TracePair makeTracePair(const TraceSpec& spec);
// File offset of record n (from 0) of a trace built by makeTracePair.
uint64_t recordOffset(const std::string& trace, const traceConfig_t& header, uint64_t n);
void applyVariant(TracePair& pair, Variant variant);
bool parseVariant(const std::string& name, Variant& variant);
// Writes bytes to path; false when it cannot.
bool writeFile(const std::string& path, const std::string& bytes);

#endif
