// Trace files: the 29-byte header, the record types, loading both traces whole, and the walk
// that checks a loaded body. The record executor is in query_executor.h.
#ifndef TARNWELL_BINARYTRACE_H
#define TARNWELL_BINARYTRACE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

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

struct threadParam;

// Byte size of the body loaded last: the run body once both traces are loaded.
extern uint64_t sizeOfQueriesGlobal;
// Byte size of the load body, which bounds the walk over the load trace.
extern uint64_t sizeOfLoadQueriesGlobal;

#ifdef __cplusplus
}

// Loads the load trace, then the run trace, whole into two blocks that the caller owns and
// never frees; trace receives the run header. Stops the program with status 1 on any failure,
// including headers that differ in any byte.
extern "C" void loadTraceAndTraceConfig(traceConfig_t* trace, const char* loadFileName,
                                        const char* runFileName, char*& loadQueries,
                                        char*& runQueries);

extern "C" {
#endif

// Reads the body of an open trace (positioned after its header) into a new block of its size
// plus one byte; returns the body's size and sets sizeOfQueriesGlobal to it.
int64_t loadQueriesFromTrace(char** queries, FILE* binaryYSCBTrace);
// Walks the counted records of a loaded body; returns only if every one has a known type and
// lies wholly inside the body.
void verifiQueries(const char* queries, const traceConfig_t* trace, RunOrLoad_T rol);

// Bytes of a record of the given type, 0 for an unknown type.
uint64_t recordLength(uint8_t type, const traceConfig_t* trace);
// Stops the program: record (counted from 0) of a walk over rol's body does not fit in it.
[[noreturn]] void stopShortTrace(RunOrLoad_T rol, uint64_t record, uint64_t counted);
// Stops the program for a type byte outside 0 to 3.
[[noreturn]] void stopUnknownQueryType(void);

#ifdef __cplusplus
}
#endif

#endif
