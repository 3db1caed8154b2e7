// Trace files: the 29-byte header, the record types, loading both traces whole, and the check of
// a loaded run trace. A C++ header with C linkage. The record executor is in query_executor.h,
// what the walks share in trace_walk.h.
#ifndef TARNWELL_BINARYTRACE_H
#define TARNWELL_BINARYTRACE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

extern "C" {

// The header of both trace files, byte for byte as in the file (little-endian, no padding), so
// it is read in one piece and two headers compare as 29 raw bytes.
typedef struct __attribute__((packed)) traceConfig {
    uint32_t keyLength;          // bytes of every key
    uint32_t fieldlength;        // bytes of every value (insert and update records)
    uint32_t operationcount;     // records of the run trace
    uint32_t recordcount;        // records of the load trace
    float insertproportion;      // only size the latency arrays
    float readproportion;
    float updateproportion;
    uint8_t requestdistribution; // never interpreted
} traceConfig_t;

// The type byte of a record; also the index of the per-type latency arrays.
enum queryTypes : uint32_t { QREAD = 0, QDELETE = 1, QINSERT = 2, QUPDATE = 3 };

typedef enum { LOAD = 0, RUN = 1 } RunOrLoad_T;

// Byte size of the body loaded last: the run body once both traces are loaded.
extern uint64_t sizeOfQueriesGlobal;
// Byte size of the load body, which bounds the walk over the load trace.
extern uint64_t sizeOfLoadQueriesGlobal;

// Loads the load trace, then the run trace, whole into two blocks that the caller owns and
// never frees; trace receives the run header. Stops the program with status 1 on any failure,
// including headers that differ in any byte.
void loadTraceAndTraceConfig(traceConfig_t* trace, const char* loadFileName,
                             const char* runFileName, char*& loadQueries, char*& runQueries);
// Reads the body of an open trace (positioned after its header) into a new block of its size
// plus one byte; returns the body's size and sets sizeOfQueriesGlobal to it.
int64_t loadQueriesFromTrace(char** queries, FILE* binaryYSCBTrace);
// Walks the counted records of a loaded body; returns only if every one has a known type and
// lies wholly inside the body.
void verifiQueries(const char* queries, const traceConfig_t* trace, RunOrLoad_T rol);

// Stops the program for a type byte outside 0 to 3, wherever a record is read: in the walks and
// in the record executor.
[[noreturn]] void stopUnknownQueryType(void);
}

#endif
