// Loading both trace files whole into memory at start-up, so no file is touched while a phase
// is measured.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "binarytrace.h"
#include "open_failure.h"

static_assert(sizeof(traceConfig_t) == 29, "the header is 29 bytes, as in the file");
static_assert(offsetof(traceConfig_t, fieldlength) == 4 && offsetof(traceConfig_t, operationcount) == 8 &&
              offsetof(traceConfig_t, recordcount) == 12 && offsetof(traceConfig_t, insertproportion) == 16 &&
              offsetof(traceConfig_t, readproportion) == 20 && offsetof(traceConfig_t, updateproportion) == 24 &&
              offsetof(traceConfig_t, requestdistribution) == 28,
              "header fields at their file offsets");

extern "C" {
uint64_t sizeOfQueriesGlobal = 0;
uint64_t sizeOfLoadQueriesGlobal = 0;
}

namespace {

[[noreturn]] void fail(const char* message) {
    perror(message);
    exit(1);
}

// Opens a trace for reading; a path that was not given never reaches the file system.
FILE* openTrace(const char* fileName) {
    int descriptor = -1;
    if (fileName == nullptr) {
        errno = ENOENT;
    } else {
        // Without O_NONBLOCK the open of a named pipe would wait for a writer, possibly for
        // ever, before its type could be checked; a regular file's reads ignore the flag.
        descriptor = open(fileName, O_RDONLY | O_NONBLOCK);
    }
    if (descriptor < 0) stopCannotOpen(fileName);
    // The body's length is taken by seeking to the end, which only a regular file supports.
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        fprintf(stderr, "trace %s is not a regular file\n", fileName);
        exit(1);
    }
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) stopCannotOpen(fileName);
    return file;
}

void readHeader(traceConfig_t* header, FILE* file, const char* message) {
    if (fread(header, 1, sizeof(traceConfig_t), file) != sizeof(traceConfig_t)) fail(message);
}

}  // namespace

extern "C" int64_t loadQueriesFromTrace(char** queries, FILE* binaryYSCBTrace) {
    if (fseeko(binaryYSCBTrace, 0, SEEK_END) != 0) fail("can not take the length of the trace file");
    const off_t length = ftello(binaryYSCBTrace);
    if (length < static_cast<off_t>(sizeof(traceConfig_t)) ||
        fseeko(binaryYSCBTrace, sizeof(traceConfig_t), SEEK_SET) != 0)
        fail("can not take the length of the trace file");
    const uint64_t size = static_cast<uint64_t>(length) - sizeof(traceConfig_t);
    sizeOfQueriesGlobal = size;

    *queries = static_cast<char*>(malloc(size + 1));
    if (*queries == nullptr) fail("not enough memory to init queries\n");
    // A request of zero bytes delivers no item, so a header-only trace fails here.
    if (fread(*queries, size, 1, binaryYSCBTrace) != 1) fail("failed to read traceFile\n");
    if (feof(binaryYSCBTrace)) fail("all queries not reads in to memmory");
    return static_cast<int64_t>(size);
}

extern "C" void loadTraceAndTraceConfig(traceConfig_t* trace, const char* loadFileName,
                                        const char* runFileName, char*& loadQueries,
                                        char*& runQueries) {
    FILE* loadFile = openTrace(loadFileName);
    traceConfig_t loadTrace;
    readHeader(&loadTrace, loadFile, "can not read load trace header");
    sizeOfLoadQueriesGlobal = static_cast<uint64_t>(loadQueriesFromTrace(&loadQueries, loadFile));
    printf("loadQueries trace loaded: size:%6.3fMB\n", static_cast<double>(sizeOfLoadQueriesGlobal) / 1e6);
    fclose(loadFile);

    FILE* runFile = openTrace(runFileName);
    readHeader(trace, runFile, "can not read run trace header");
    if (memcmp(&loadTrace, trace, sizeof(traceConfig_t)) != 0)
        fail("load and run tracefiles are not generated from the same ycsb trace configuration");
    const int64_t runSize = loadQueriesFromTrace(&runQueries, runFile);
    fclose(runFile);
    printf("runQueries trace loaded: size:%6.3fMB\n", static_cast<double>(runSize) / 1e6);
    printf("Recordcount:%d\tOperationcount:%d\n", static_cast<int>(trace->recordcount),
           static_cast<int>(trace->operationcount));
}
