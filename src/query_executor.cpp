// The record executor: on the path of every query, so it only decodes, counts and makes one
// store call with pointers into the loaded block.
#include <cstdio>
#include <cstdlib>

#include "benchmark.h"

extern "C" uint8_t execNextQuery(uint64_t& querieIndex, threadParam_t* p) {
    if (p->numExecutedQueries >= p->numQueries) [[unlikely]] {
        fprintf(stderr, "worker %lu has executed all %lu records of its range\n",
                static_cast<unsigned long>(p->id), static_cast<unsigned long>(p->numQueries));
        exit(1);
    }
    const char* record = p->queries + querieIndex;
    const uint8_t type = static_cast<uint8_t>(record[0]);
    const char* key = record + 1;
    querieIndex += 1 + static_cast<uint64_t>(p->trace->keyLength);
    ++p->numExecutedQueries;
    switch (type) {
        case QREAD: KVGet(p->kvdb, key, nullptr); break;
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
