// The walk over a loaded body: every record it reads lies wholly inside the body, so no worker
// that stays within the records a walk found can read outside its trace.
#include <cstdio>
#include <cstdlib>

#include "trace_walk.h"

extern "C" uint64_t recordLength(uint8_t type, const traceConfig_t* trace) {
    const uint64_t keyRecord = 1 + static_cast<uint64_t>(trace->keyLength);
    switch (type) {
        case QREAD:
        case QDELETE: return keyRecord;
        case QINSERT:
        case QUPDATE: return keyRecord + trace->fieldlength;
        default: return 0;
    }
}

extern "C" void stopShortTrace(RunOrLoad_T rol, uint64_t record, uint64_t counted) {
    fprintf(stderr, "%s trace: record %lu of the %lu that its header counts does not fit in the body\n",
            rol == RUN ? "run" : "load", static_cast<unsigned long>(record + 1),
            static_cast<unsigned long>(counted));
    exit(1);
}

extern "C" void stopUnknownQueryType(void) {
    perror("unknown query type");
    exit(1);
}

extern "C" void verifiQueries(const char* queries, const traceConfig_t* trace, RunOrLoad_T rol) {
    const uint64_t counted = rol == RUN ? trace->operationcount : trace->recordcount;
    const uint64_t size = rol == RUN ? sizeOfQueriesGlobal : sizeOfLoadQueriesGlobal;
    uint64_t position = 0;
    for (uint64_t record = 0; record < counted; ++record) {
        if (position >= size) stopShortTrace(rol, record, counted);
        const uint64_t length = recordLength(static_cast<uint8_t>(queries[position]), trace);
        if (length == 0) stopUnknownQueryType();
        if (position + length > size) stopShortTrace(rol, record, counted);
        position += length;
    }
}
