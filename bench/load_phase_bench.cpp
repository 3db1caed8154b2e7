// Figure 3: records per second of a real load phase at 1, 2, 4 and 8 threads, beside the bare
// walk of the same segments on as many threads, timed by the same phase protocol.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <vector>

#include "fixture.h"
#include "phase.h"
#include "workers.h"

namespace {

const bench::Trace& trace() {
    static const bench::Trace load = bench::loadTrace(bench::sizes().loadRecords);
    return load;
}

// n workers, each over its segment of the load trace, cut as the sweep cuts it.
std::vector<threadParam_t> segmentWorkers(int n, KVDB_t* kvdb) {
    const bench::Trace& load = trace();
    sizeOfLoadQueriesGlobal = load.body.size();
    std::vector<uint32_t> counts(static_cast<size_t>(n));
    std::vector<uint64_t> offsets(static_cast<size_t>(n));
    defineLoadSegments(counts.data(), offsets.data(), load.body.data(), n, &load.header);
    std::vector<threadParam_t> tp(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        tp[t].id = static_cast<uint64_t>(t);
        tp[t].trace = &load.header;
        tp[t].kvdb = kvdb;
        tp[t].queries = load.body.data() + offsets[t];
        tp[t].numQueries = counts[t];
    }
    return tp;
}

// The reference worker: the same waits as a load worker, the bare walk in place of the executor.
void* walkSegment(void* param) {
    const threadParam_t* p = static_cast<const threadParam_t*>(param);
    pthread_barrier_wait(&Barrier);
    pthread_barrier_wait(&Barrier);
    benchmark::DoNotOptimize(bench::bareWalk(p->queries, *p->trace, p->numQueries));
    pthread_barrier_wait(&Barrier);
    return nullptr;
}

// Each iteration runs a load phase and the bare walk of the same segments back to back: the
// memory both depend on is shared with the rest of the machine, and so they meet it alike.
void loadPhase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KVDB_t kvdb{};
    std::vector<threadParam_t> tp = segmentWorkers(n, &kvdb);
    bench::Fastest load, walk;
    for (auto _ : state) {
        // As every sample does before its load phase.
        setThreadParams(tp.data(), n, static_cast<double>(OpsPerSecStart) / n);
        load.iteration(state, bench::runPhase(tp.data(), n, execLoadQueries, -1));
        walk.keep(bench::runPhase(tp.data(), n, walkSegment, -1));
    }
    load.report(state, static_cast<double>(trace().records));
    walk.report(state, static_cast<double>(trace().records), "walk_fastest_per_second");
}

}  // namespace

BENCHMARK(loadPhase)->ArgName("threads")->RangeMultiplier(2)->Range(1, 8)->UseManualTime();
