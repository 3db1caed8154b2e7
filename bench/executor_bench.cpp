// Figure 1: the record executor over a run trace in memory, beside the bare walk of the same
// records.
#include <benchmark/benchmark.h>

#include "fixture.h"

namespace {

// The load worker's loop: the executor, record after record, and nothing else.
void executor(benchmark::State& state, bench::Mix mix) {
    const bench::Trace& run = bench::executorTrace(mix);
    KVDB_t kvdb{};
    threadParam_t p = bench::workerOver(run, &kvdb);
    for (auto _ : state) {
        uint64_t querieIndex = 0;
        p.numExecutedQueries = 0;
        while (p.numExecutedQueries < p.numQueries) execNextQuery(querieIndex, &p);
        benchmark::DoNotOptimize(querieIndex);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.records));
}

void bareWalk(benchmark::State& state, bench::Mix mix) {
    const bench::Trace& run = bench::executorTrace(mix);
    for (auto _ : state) benchmark::DoNotOptimize(bench::bareWalk(run.body.data(), run.header, run.records));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.records));
}

}  // namespace

BENCHMARK_CAPTURE(executor, reads, bench::Mix::reads);
BENCHMARK_CAPTURE(bareWalk, reads, bench::Mix::reads);
BENCHMARK_CAPTURE(executor, readUpdate, bench::Mix::readUpdate);
BENCHMARK_CAPTURE(bareWalk, readUpdate, bench::Mix::readUpdate);
