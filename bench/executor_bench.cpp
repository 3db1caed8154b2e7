// Figure 1: the record executor over a run trace in memory, beside the bare walk of the same
// records.
#include <benchmark/benchmark.h>

#include "fixture.h"
#include "workers.h"

namespace {

// The load worker's loop: the executor, record after record, and nothing else.
void executor(benchmark::State& state, bench::Mix mix) {
    const bench::Trace& run = bench::executorTrace(mix);
    KVDB_t kvdb{};
    threadParam_t p = bench::workerOver(run, &kvdb);
    bench::Fastest fastest;
    for (auto _ : state) {
        p.numExecutedQueries = 0;
        fastest.iteration(state, bench::secondsOf([&] { execSegment(&p); }));
    }
    fastest.report(state, static_cast<double>(run.records));
}

void bareWalk(benchmark::State& state, bench::Mix mix) {
    const bench::Trace& run = bench::executorTrace(mix);
    bench::Fastest fastest;
    for (auto _ : state) {
        fastest.iteration(state, bench::secondsOf([&] {
            benchmark::DoNotOptimize(bench::bareWalk(run.body.data(), run.header, run.records));
        }));
    }
    fastest.report(state, static_cast<double>(run.records));
}

}  // namespace

BENCHMARK_CAPTURE(executor, reads, bench::Mix::reads)->UseManualTime();
BENCHMARK_CAPTURE(bareWalk, reads, bench::Mix::reads)->UseManualTime();
BENCHMARK_CAPTURE(executor, readUpdate, bench::Mix::readUpdate)->UseManualTime();
BENCHMARK_CAPTURE(bareWalk, readUpdate, bench::Mix::readUpdate)->UseManualTime();
