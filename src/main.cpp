// The entry point: options and checks, start-up in its fixed order, the sweep, and tear-down.
#include <ctime>
#include <cstdio>

#include "benchmark.h"
#include "options.h"

namespace {

void printClockRes() {
    struct timespec resolution = {0, 0};
    clock_getres(CLOCK_MONOTONIC, &resolution);
    printf("Internal clock resolution %ld nanosecounds \n", resolution.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
    readOptions(argc, argv);
    checkSettings();

    printClockRes();
    traceConfig_t trace;
    char* loadQueries = nullptr;
    char* runQueries = nullptr;
    loadTraceAndTraceConfig(&trace, LoadTraceFileName, RunTraceFileName, loadQueries, runQueries);
    verifiQueries(runQueries, &trace, RUN);
    return 0;
}
