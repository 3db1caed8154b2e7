// The entry point: options and checks, start-up in its fixed order, the sweep over thread
// counts and rates, each rate's samples (sample.cpp), and tear-down.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "benchmark.h"
#include "energy_meter.h"
#include "options.h"
#include "phase.h"
#include "results.h"
#include "sample.h"
#include "standard_streams.h"
#include "workers.h"

namespace {

// The loaded traces live until the process ends; held here, they stay reachable to the end.
traceConfig_t trace;
char* loadQueries = nullptr;
char* runQueries = nullptr;

void printClockRes() {
    struct timespec resolution = {0, 0};
    clock_getres(CLOCK_MONOTONIC, &resolution);
    printf("Internal clock resolution %ld nanosecounds \n", resolution.tv_nsec);
}

[[noreturn]] void stopNoWorkerData(int count) {
    fprintf(stderr, "not enough memory for the data of %d worker threads\n", count);
    exit(1);
}

// Allocates count zeroed entries, or stops the program before anything is measured.
template <typename T>
T* allocateWorkerData(int count) {
    T* data = static_cast<T*>(calloc(static_cast<size_t>(count), sizeof(T)));
    if (data == nullptr) stopNoWorkerData(count);
    return data;
}

// A worker slot holds a thread handle, a record, two segment-table entries and a sample
// container whose latency arrays take arrayBytes; refuse a count whose slots would not fit
// in memory, rather than fail or be killed part way through making them.
void checkWorkerSlotsFit(int count, double arrayBytes) {
    const double perSlot = sizeof(pthread_t) + sizeof(threadParam_t) + sizeof(latensySamples_t) +
                           sizeof(uint32_t) + sizeof(uint64_t) + static_cast<double>(sysconf(_SC_PAGESIZE)) +
                           arrayBytes;
    const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    if (perSlot * count > memory) stopNoWorkerData(count);
}

// What the latency arrays of one slot take, sized as its container will size them.
double latencyArrayBytes() {
    double bytes = 0;
    for (uint8_t q = QREAD; q <= QUPDATE; ++q)
        bytes += static_cast<double>(latensySamplesCapacity(&trace, DurationSeconds, IntervalMS,
                                                            latencySampleInterval, q)) *
                 sizeof(double);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: until they are caught, either signal ends the program, and start-up can wait
    // long, on a slow reader of its messages as on the loading of a large trace.
    signal(SIGUSR1, stoppRun);
    signal(SIGUSR2, runEnded);
    unblockRunSignals();
    // Before anything can open a file or print, getopt's messages included.
    openClosedStandardStreams();
    // Progress lines are meant to be watched, also through a pipe or in a log file; they are
    // printed only outside the measured spans, so line buffering costs no measurement.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    readOptions(argc, argv);
    checkSettings();
    // A refused or busy result file is met before minutes of loading a large trace.
    ReserveResultFile(RunTraceFileName, ResultOutputFolder, LoadTraceFileName);

    // The latency arrays are sized by the run trace, which is not loaded yet; checked without
    // them first, a hopeless count never reaches the allocations of the handles and records.
    checkWorkerSlotsFit(MaxNumThreads, 0);
    pthread_t* threads = allocateWorkerData<pthread_t>(MaxNumThreads);
    threadParam_t* tp = allocateWorkerData<threadParam_t>(MaxNumThreads);
    printClockRes();
    energymon em;
    initEnergymon(em);
    loadTraceAndTraceConfig(&trace, LoadTraceFileName, RunTraceFileName, loadQueries, runQueries);
    checkWorkerSlotsFit(MaxNumThreads, latencyArrayBytes());
    FILE* resultOutputFile = InitResultFile(RunTraceFileName, ResultOutputFolder);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    KVDB_t kvdb;
    for (int t = 0; t < MaxNumThreads; ++t) {
        tp[t].trace = &trace;
        tp[t].id = static_cast<uint64_t>(t);
        tp[t].kvdb = &kvdb;
        tp[t].LatencySamples = makelatensySamplesContainer(&trace, DurationSeconds, IntervalMS, latencySampleInterval);
    }
    verifiQueries(runQueries, &trace, RUN);

    const preparedRun_t prepared{&trace, loadQueries, runQueries, threads, tp, &attr, &em, &kvdb, resultOutputFile};
    results_t result{};
    int configID = 1;
    bool barrierSet = false;
    for (int currentNumThreads = MinNumThreads;; ++currentNumThreads) {
        const int n = currentNumThreads;
        double lastSleepTime = 0.100000001490116119384765625;
        uint32_t* loadNumRecordsInSegments = allocateWorkerData<uint32_t>(MaxNumThreads);
        uint64_t* loadThreadSegmentIndex = allocateWorkerData<uint64_t>(MaxNumThreads);
        result.currentNumThreads = n;
        if (barrierSet) pthread_barrier_destroy(&Barrier);
        pthread_barrier_init(&Barrier, nullptr, static_cast<unsigned>(n) + 1);
        barrierSet = true;
        defineLoadSegments(loadNumRecordsInSegments, loadThreadSegmentIndex, loadQueries, n, &trace);
        result.totalNumOperation = static_cast<int>(trace.operationcount * static_cast<uint32_t>(n));
        result.totalNumRecord = static_cast<int>(trace.recordcount);
        const loadSegments_t segments{loadNumRecordsInSegments, loadThreadSegmentIndex};

        uint32_t opsPerSec = OpsPerSecStart;
        bool ratesLeft = true;
        while (ratesLeft && lastSleepTime > 0 && opsPerSec < OpsPerSecMAX) {
            printf("starting run with %d threads at inputRate %u per secound repeating with %d samples\n", n,
                   opsPerSec, SamplesPerConfig);
            for (int sample = 0; sample < SamplesPerConfig; ++sample)
                lastSleepTime = runSample(prepared, segments, result, n, opsPerSec, configID, sample);
            // The rate is unsigned 32-bit: end the rates where the next one would wrap around.
            ratesLeft = opsPerSec <= UINT32_MAX - OpsPerSecIncreasePerConfig;
            opsPerSec += OpsPerSecIncreasePerConfig;
            configID += 1;
        }
        free(loadNumRecordsInSegments);
        free(loadThreadSegmentIndex);
        if (currentNumThreads == MaxNumThreads) break;
    }

    pthread_barrier_destroy(&Barrier);
    CloseResultFile(resultOutputFile);
    em.ffinish(&em);
    for (int t = 0; t < MaxNumThreads; ++t) {
        destroylatensySamples(tp[t].LatencySamples);
        free(tp[t].LatencySamples);
    }
    pthread_attr_destroy(&attr);
    free(tp);
    free(threads);
    return 0;
}
