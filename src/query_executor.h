// The record executor, defined here so that every worker loop compiles it in place: called
// across units, each record cost a second call and a trip of the position through memory.
#ifndef TARNWELL_QUERY_EXECUTOR_H
#define TARNWELL_QUERY_EXECUTOR_H

#include <stdint.h>

#include "benchmark.h"
#include "interfaceKV.h"

// Stops the program: worker id has executed all numQueries records of its range. It takes the
// values rather than the record, so that no call can reach a record the executor works on.
extern "C" [[noreturn]] void stopUsedUpRange(uint64_t id, uint64_t numQueries);

// Executes the record at byte offset querieIndex of the worker's range through one store call,
// advances querieIndex past it, counts it and returns its type byte. It only decodes, counts and
// makes the call with pointers into the loaded block.
extern "C" inline uint8_t execNextQuery(uint64_t& querieIndex, threadParam_t* p) {
    if (p->numExecutedQueries >= p->numQueries) [[unlikely]] stopUsedUpRange(p->id, p->numQueries);
    const char* record = p->queries + querieIndex;
    const uint8_t type = static_cast<uint8_t>(record[0]);
    const char* key = record + 1;
    querieIndex += 1 + static_cast<uint64_t>(p->trace->keyLength);
    ++p->numExecutedQueries;
    switch (type) {
        // Reads are the bulk of most workloads, so theirs is the path without a jump.
        case QREAD: [[likely]] KVGet(p->kvdb, key, nullptr); break;
        case QDELETE: KVDelete(p->kvdb, key); break;
        default: {
            const char* value = p->queries + querieIndex;
            querieIndex += p->trace->fieldlength;
            if (type == QINSERT) {
                KVInsert(p->kvdb, key, value);
            } else if (type == QUPDATE) {
                KVUpdate(p->kvdb, key, value);
            } else {
                stopUnknownQueryType();
            }
        }
    }
    return type;
}

#endif
