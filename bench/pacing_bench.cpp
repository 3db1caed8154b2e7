// Figure 5: the saturation rate of one run worker (the highest rate at which it still sleeps),
// and a run phase of one worker paced at about a tenth of it, ended by the duration timer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fixture.h"
#include "phase.h"
#include "repeated_body.h"
#include "results.h"
#include "workers.h"

namespace {

// The run trace of the executor's figure, so the saturation rate compares like with like.
const bench::Trace& tile() { return bench::executorTrace(bench::Mix::reads); }

struct WorkerRun {
    double throughput;  // executed queries per second of the worker's own time
    double sleepTime;   // its planned sleeps, seconds
};

// One run phase of one worker at rate ops/s over body, as a sample runs it: at most intervals
// intervals' worth of queries (0: the whole body), ended by the duration timer unless duration
// is negative.
WorkerRun runWorker(const bench::RepeatedBody& body, double rate, uint64_t intervals, int duration) {
    traceConfig_t header = tile().header;
    header.operationcount = static_cast<uint32_t>(body.records());
    sizeOfQueriesGlobal = body.bytes();
    latensySamples_t* samples =
        makelatensySamplesContainer(&header, bench::sizes().pacingSeconds, IntervalMS, latencySampleInterval);
    KVDB_t kvdb{};
    threadParam_t p{};
    p.queries = body.data();
    p.trace = &header;
    p.kvdb = &kvdb;
    p.LatencySamples = samples;
    setThreadParams(&p, 1, rate);
    p.numQueries = intervals == 0 ? body.records() : std::min(body.records(), p.opsPerInterval * intervals);

    const int programDuration = DurationSeconds;
    DurationSeconds = duration;  // the timer reads the setting
    running.store(1, std::memory_order_relaxed);
    bench::runPhase(&p, 1, execRunQueries, duration);
    DurationSeconds = programDuration;
    destroylatensySamples(samples);
    free(samples);
    return {p.Throughput, p.sleepTime};
}

struct Saturation {
    double unpaced;  // queries per second with no interval end in sight
    double rate;     // the highest rate found at which the worker still sleeps
};

// Whether the worker still sleeps at rate: in some interval of a short paced run it was ahead
// of its grid. A worker that overruns never sleeps again, so one disturbed interval does not
// decide it; a second run guards against a disturbance at the very start.
bool sleepsAt(const bench::RepeatedBody& body, double rate) {
    const uint64_t intervals = static_cast<uint64_t>(bench::sizes().saturationIntervals);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (runWorker(body, rate, intervals, -1).sleepTime > 0) return true;
    }
    return false;
}

// Halves the range between a rate at which the worker sleeps and one at which it overruns,
// both found from its best unpaced rate: the machine is shared, so any single run may be slow.
Saturation findSaturation() {
    const bench::Sizes& sizes = bench::sizes();
    Saturation found{};
    {
        const bench::RepeatedBody body(tile(), sizes.unpacedRecords);
        // So high a rate that the whole body falls into the first interval.
        for (int attempt = 0; attempt < 3; ++attempt)
            found.unpaced = std::max(found.unpaced, runWorker(body, 1e15, 0, -1).throughput);
    }
    double sleeps = 0.5 * found.unpaced;
    double overruns = 1.5 * found.unpaced;
    const double intervalSeconds = IntervalMS / 1000.0;
    const bench::RepeatedBody body(tile(), static_cast<uint64_t>(overruns * intervalSeconds * sizes.saturationIntervals));
    for (int step = 0; step < sizes.saturationSteps; ++step) {
        const double rate = (sleeps + overruns) / 2;
        (sleepsAt(body, rate) ? sleeps : overruns) = rate;
    }
    found.rate = sleeps;
    return found;
}

// The highest saturation rate found so far in this run.
double bestSaturation = 0;

void runWorkerSaturation(benchmark::State& state) {
    Saturation found{};
    for (auto _ : state) found = findSaturation();
    bestSaturation = std::max(bestSaturation, found.rate);
    state.counters["ops_per_s"] = found.rate;
    state.counters["unpaced_ops_per_s"] = found.unpaced;
}

void pacedRunPhase(benchmark::State& state) {
    const bench::Sizes& sizes = bench::sizes();
    if (bestSaturation == 0) bestSaturation = findSaturation().rate;
    // In whole thousands, so that every interval carries a whole number of queries.
    const double target = std::max(1.0, std::round(bestSaturation / 10 / 1000)) * 1000;
    const bench::RepeatedBody body(tile(), static_cast<uint64_t>(target * sizes.pacingTraceSeconds));
    WorkerRun run{};
    for (auto _ : state) run = runWorker(body, target, 0, sizes.pacingSeconds);
    state.counters["target_ops_per_s"] = target;
    state.counters["executed_ops_per_s"] = run.throughput;
}

}  // namespace

BENCHMARK(runWorkerSaturation)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(pacedRunPhase)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
