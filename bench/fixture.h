// What the benchmarks share: the sizes of a run, trace bodies built in memory, the bare walk
// that is the floor of every record loop, a meter of constant readings and a phase runner.
#ifndef TARNWELL_BENCH_FIXTURE_H
#define TARNWELL_BENCH_FIXTURE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "benchmark.h"
#include "energymon.h"

namespace bench {

// How big the workloads are: the full run by hand, or the smoke run of CI.
struct Sizes {
    uint64_t executorRecords;   // run records of the executor's traces; a multiple of 512, so
                                // that its trace of reads fills whole pages
    uint64_t loadRecords;       // records of the load phase's trace
    uint64_t traceFileBytes;    // about the size of each file of the pair that is loaded
    uint64_t unpacedRecords;    // records of the unpaced run that starts the saturation search
    int saturationIntervals;    // intervals of each paced run of the search
    int saturationSteps;        // halvings of the search
    int pacingSeconds;          // run duration of the paced run phase
    double pacingTraceSeconds;  // seconds of records, at its target rate, that its trace holds
};
const Sizes& sizes();
void chooseSmokeSizes();

enum class Mix { reads, readUpdate };

// A trace as the loader leaves it: the header and the body's records back to back.
struct Trace {
    traceConfig_t header;
    std::string body;
    uint64_t records;
};

// keyLength 23 and fieldlength 100, as in the YCSB traces the program is run on. A run trace
// of reads, or of reads and updates half and half, counted by operationcount.
Trace runTrace(Mix mix, uint64_t records);
// A load trace of inserts, counted by recordcount.
Trace loadTrace(uint64_t records);
// The run trace of sizes().executorRecords records of mix, built once.
const Trace& executorTrace(Mix mix);

// The floor of a record loop: reads each record's type byte, calls one of two empty functions
// by it, as an executor calls the store operation of the type, and steps over the record.
// Returns the position after the last record.
uint64_t bareWalk(const char* body, const traceConfig_t& header, uint64_t records);

// A worker record over the whole of trace, on the shared handle kvdb.
threadParam_t workerOver(const Trace& trace, KVDB_t* kvdb);

// A meter whose slots return constants, so a phase's readings cost next to nothing.
energymon constantMeter();

// The fastest iteration of a benchmark timed by hand. The machine is shared with other work,
// which only ever slows an iteration down, so the fastest is the closest to the code's own cost.
class Fastest {
   public:
    // Sets the iteration's time, in seconds, and keeps it if no iteration was faster.
    void iteration(benchmark::State& state, double seconds);
    // Keeps a time measured beside the iteration's own if it is the fastest of its kind.
    void keep(double seconds) { seconds_ = std::min(seconds_, seconds); }
    // The counter named counter: items of one iteration per second of the fastest.
    void report(benchmark::State& state, double itemsPerIteration, const char* counter = "fastest_per_second") const;

   private:
    double seconds_ = HUGE_VAL;
};

// Seconds that work takes.
template <class Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One measured phase as the sweep runs it: n workers over tp[0..n-1] meet the main thread at
// the barrier, startTest measures, the workers are joined. Returns the phase's time, seconds.
double runPhase(threadParam_t* tp, int n, void* (*worker)(void*), int duration);

}  // namespace bench

#endif
