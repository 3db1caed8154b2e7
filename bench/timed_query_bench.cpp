// Figure 2: the timed query of a sampled interval (two clock readings and the sample store
// around one dummy query), beside a bare pair of clock readings.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "fixture.h"
#include "results.h"
#include "workers.h"

namespace {

// Queries per batch; the smallest executor trace holds them, and so does the sample array.
constexpr uint64_t batch = 512;

void timedQuery(benchmark::State& state) {
    const bench::Trace& run = bench::executorTrace(bench::Mix::reads);
    KVDB_t kvdb{};
    threadParam_t p = bench::workerOver(run, &kvdb);
    p.numQueries = batch;
    std::vector<double> reads(batch);
    latensySamples_t samples{};
    samples.samples[QREAD] = reads.data();
    samples.maxSamples[QREAD] = batch;
    p.LatencySamples = &samples;
    bench::Fastest fastest;
    for (auto _ : state) {
        resetlatensySamples(&samples);
        fastest.iteration(state, bench::secondsOf([&] {
            uint64_t querieIndex = 0;
            p.numExecutedQueries = 0;
            for (uint64_t q = 0; q < batch; ++q) benchmark::DoNotOptimize(execTimedQuery(&p, querieIndex));
        }));
    }
    fastest.report(state, batch);
}

void clockPair(benchmark::State& state) {
    bench::Fastest fastest;
    for (auto _ : state) {
        fastest.iteration(state, bench::secondsOf([&] {
            for (uint64_t q = 0; q < batch; ++q) {
                struct timespec start, end;
                clock_gettime(CLOCK_MONOTONIC, &start);
                clock_gettime(CLOCK_MONOTONIC, &end);
                benchmark::DoNotOptimize(start);
                benchmark::DoNotOptimize(end);
            }
        }));
    }
    fastest.report(state, batch);
}

}  // namespace

BENCHMARK(timedQuery)->UseManualTime();
BENCHMARK(clockPair)->UseManualTime();
