// The program's start-up up to its sweep, for its peak resident memory: both traces loaded, a
// sample container per worker slot, the run trace walked. Prints the peak and the bytes held.
#include <sys/resource.h>

#include <cstdio>

#include "benchmark.h"
#include "results.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s loadtrace runtrace\n", argv[0]);
        return 2;
    }
    traceConfig_t trace;
    char* loadQueries = nullptr;
    char* runQueries = nullptr;
    loadTraceAndTraceConfig(&trace, argv[1], argv[2], loadQueries, runQueries);
    double held = static_cast<double>(sizeOfLoadQueriesGlobal + sizeOfQueriesGlobal);
    for (int t = 0; t < MaxNumThreads; ++t) {
        const latensySamples_t* samples =
            makelatensySamplesContainer(&trace, DurationSeconds, IntervalMS, latencySampleInterval);
        held += sizeof *samples;
        for (const uint32_t capacity : samples->maxSamples) held += capacity * sizeof(double);
    }
    verifiQueries(runQueries, &trace, RUN);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak %.0f held %.0f\n", static_cast<double>(usage.ru_maxrss) * 1024, held);
    return 0;
}
