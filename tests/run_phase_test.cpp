// Real run workers against the recording backend, on intervals of a few milliseconds: which
// intervals are sampled, what an interval executes, sleeping, catching up, and the run flag.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "phase.h"
#include "phase_runner.h"
#include "recording_backend.h"
#include "results.h"
#include "scripted_meter.h"
#include "trace_files.h"
#include "tracegen_lib.h"
#include "workers.h"

namespace {

// n run workers over a run trace (of reads unless a TraceSpec is given), with room for every
// sample they can take.
class RunWorkers {
   public:
    RunWorkers(int n, uint32_t operations, uint64_t opsPerInterval)
        : RunWorkers(n, readsOnly({.operationCount = operations}), opsPerInterval) {}
    RunWorkers(int n, const TraceSpec& spec, uint64_t opsPerInterval) : tp_(n) {
        const uint32_t operations = spec.operationCount;
        pair_ = makeTracePair(spec);
        header_ = traceHeader(spec);
        sizeOfQueriesGlobal = pair_.run.size() - 29;
        // Sized as for a sweep whose lowest rate runs no query an interval, whatever the workers
        // here are given: one sample per record.
        OpsPerSecStart = 1;
        for (int t = 0; t < n; ++t) {
            tp_[t].id = t;
            tp_[t].numThreads = n;
            tp_[t].opsPerInterval = opsPerInterval;
            tp_[t].queries = pair_.run.data() + 29;
            tp_[t].numQueries = operations;
            tp_[t].trace = &header_;
            tp_[t].kvdb = &kvdb_;
            tp_[t].LatencySamples = makelatensySamplesContainer(&header_, -1, 1, 1);
        }
    }
    ~RunWorkers() {
        for (auto& p : tp_) {
            destroylatensySamples(p.LatencySamples);
            free(p.LatencySamples);
        }
    }
    // The timer reads the duration setting itself, so it is set as the sweep leaves it.
    PhaseRun run(int duration = -1) {
        DurationSeconds = duration;
        scripted_meter::set({});
        running.store(1);
        return runPhase(tp_.data(), static_cast<int>(tp_.size()), execRunQueries, duration, scriptedMeter());
    }
    threadParam_t& worker(int t) { return tp_[t]; }
    uint32_t samples(int t, uint8_t type = QREAD) { return tp_[t].LatencySamples->numSamples[type]; }

   private:
    TracePair pair_;
    traceConfig_t header_;
    KVDB_t kvdb_;
    std::vector<threadParam_t> tp_;
};

class RunPhase : public testing::Test {
   protected:
    void SetUp() override {
        recording::reset();
        signal(SIGUSR1, stoppRun);
        IntervalMS = 2;
    }
    void TearDown() override { recording::reset(); }
};

TEST_F(RunPhase, SamplesStartAtTheSecondLoopIntervalStaggeredByWorker) {
    // One query per interval and eight queries: every worker runs exactly eight loop intervals,
    // sampling interval (id mod L) + 2 and every L-th after it.
    const struct {
        int interval;
        std::vector<uint32_t> samples;  // per worker id
    } cases[] = {{1, {7, 7, 7, 7}}, {3, {3, 2, 2, 3}}};
    for (const auto& c : cases) {
        latencySampleInterval = c.interval;
        RunWorkers workers(4, 8, 4);  // 4 per interval over 4 workers: 1 each
        for (int t = 0; t < 4; ++t) workers.worker(t).opsPerInterval = 1;
        workers.run();
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(workers.samples(t), c.samples[t]) << "interval " << c.interval << " worker " << t;
            EXPECT_EQ(workers.worker(t).numExecutedQueries, 8u);
        }
    }
    latencySampleInterval = 1;
}

TEST_F(RunPhase, TheTimedQueryIsTheLastOfItsIntervalFiledUnderItsOwnType) {
    // Seven queries an interval over three workers, on a trace whose record type follows the
    // position modulo 7, so the type of every stored sample shows where the timed query stood.
    // Worker 0 times the last query of its intervals, at 6 mod 7 (a read); worker k first runs
    // floor(7 / 3) * k queries of its partial interval, which moves its timed queries to
    // 2k + 6 mod 7: inserts for worker 1, updates for worker 2. Seventy records: ten intervals.
    TraceSpec spec;
    spec.operationCount = 70;
    spec.runTypes = {QREAD, QINSERT, QREAD, QUPDATE, QREAD, QDELETE, QREAD};
    const uint8_t sampledType[] = {QREAD, QINSERT, QUPDATE};
    const struct {
        int interval;
        uint32_t samples[3];  // per worker, of its one type
    } cases[] = {{1, {9, 8, 8}}, {2, {5, 4, 4}}};
    for (const auto& c : cases) {
        latencySampleInterval = c.interval;
        RunWorkers workers(3, spec, 7);
        workers.run();
        for (int t = 0; t < 3; ++t) {
            for (const uint8_t type : {QREAD, QDELETE, QINSERT, QUPDATE}) {
                EXPECT_EQ(workers.samples(t, type), type == sampledType[t] ? c.samples[t] : 0u)
                    << "interval " << c.interval << " worker " << t << " type " << int(type);
            }
            EXPECT_EQ(workers.worker(t).numExecutedQueries, 70u);
        }
    }
    latencySampleInterval = 1;
}

TEST_F(RunPhase, NoQueriesPerIntervalLeavesOnlyTheTimedQueries) {
    latencySampleInterval = 1;
    RunWorkers workers(1, 5, 0);
    workers.run();
    EXPECT_EQ(workers.worker(0).numExecutedQueries, 5u);
    EXPECT_EQ(workers.samples(0), 5u);
}

TEST_F(RunPhase, QueriesUsedUpInsideAnIntervalStillSleepToItsEnd) {
    IntervalMS = 40;
    RunWorkers workers(1, 25, 10);  // intervals of 10, 10 and 5 queries
    const PhaseRun run = workers.run();
    const threadParam_t& p = workers.worker(0);
    EXPECT_EQ(p.numExecutedQueries, 25u);
    EXPECT_EQ(recording::count(recording::Get), 25u);
    // The third interval's sleep is taken: it ends on the grid, three intervals after the
    // phase's start, however late the worker began.
    EXPECT_GE(run.time, 3 * 0.040 - 1e-9);
    EXPECT_GT(p.sleepTime, 0.0);
    EXPECT_LE(p.sleepTime, p.totalTime);
}

TEST_F(RunPhase, AShiftedWorkerSleepsToItsGridBeforeItsFirstLoopInterval) {
    IntervalMS = 40;
    // Worker 1's grid starts half an interval late: a partial interval of one query and a sleep
    // to the grid, then loop intervals of two queries. Each loop interval starts at or after the
    // end of the one before it, so it plans at most an interval's sleep; one that started before
    // the grid would plan the half interval more.
    RunWorkers workers(2, 5, 2);
    workers.run();
    const threadParam_t& shifted = workers.worker(1);
    EXPECT_EQ(shifted.numExecutedQueries, 5u);
    EXPECT_GT(shifted.sleepTime, 0.0);
    EXPECT_LE(shifted.sleepTime, 2 * 0.040 + 1e-9);
}

TEST_F(RunPhase, AWorkerThatEndsEarlyIsTimedToItsOwnEndNotToTheLastWorkers) {
    IntervalMS = 40;
    RunWorkers workers(2, 10, 1);
    workers.worker(0).numQueries = 1;  // one interval, while worker 1 runs ten
    const PhaseRun run = workers.run();
    EXPECT_EQ(workers.worker(0).numExecutedQueries, 1u);
    EXPECT_EQ(workers.worker(1).numExecutedQueries, 10u);
    EXPECT_GE(run.time, 10 * 0.040);
    EXPECT_LT(workers.worker(0).totalTime, run.time / 2);
}

TEST_F(RunPhase, ClearedFlagStopsUntimedQueriesButNotTheTimedOne) {
    latencySampleInterval = 1;
    RunWorkers workers(1, 1000, 10);
    // Interval 1 runs 10 queries; interval 2 is sampled: the flag drops at its third query.
    recording::setHook([](uint64_t n) {
        if (n == 13) running.store(0);
    });
    workers.run();
    EXPECT_EQ(workers.worker(0).numExecutedQueries, 14u);
    EXPECT_EQ(workers.samples(0), 1u);
}

TEST_F(RunPhase, EmptyRunTraceRunsNoQuery) {
    RunWorkers workers(3, 0, 5);
    workers.run();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(workers.worker(t).numExecutedQueries, 0u);
        EXPECT_EQ(workers.worker(t).sleepTime, 0.0);
    }
    EXPECT_EQ(recording::calls().size(), 0u);
}

TEST_F(RunPhase, LateWorkerCatchesUpWithoutMovingItsGrid) {
    IntervalMS = 50;
    RunWorkers workers(1, 10, 1);
    // The first query takes five intervals; the next ones run back to back until the worker is
    // on its grid again, so ten intervals still take about ten interval lengths.
    recording::setHook([](uint64_t n) {
        if (n == 1) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    workers.run();
    const threadParam_t& p = workers.worker(0);
    EXPECT_EQ(p.numExecutedQueries, 10u);
    EXPECT_LT(p.totalTime, 0.65);       // a moved grid would take 0.75 s
    EXPECT_LE(p.sleepTime, 6 * 0.050);  // no sleep while behind
    EXPECT_GT(p.sleepTime, 0.0);
}

TEST_F(RunPhase, TimerEndsAPhaseOfZeroDuration) {
#if defined(__SANITIZE_THREAD__)
    // The kernel delivers the timer's signal to the main thread, which waits at the barrier, and
    // ThreadSanitizer holds a signal back until the waiting thread leaves its wait.
    GTEST_SKIP() << "under ThreadSanitizer a signal to a thread waiting at a barrier is deferred";
#endif
    RunWorkers workers(2, 1000000, 1);
    const PhaseRun run = workers.run(0);
    for (int t = 0; t < 2; ++t) EXPECT_LT(workers.worker(t).numExecutedQueries, 1000000u);
    EXPECT_LT(run.time, 5.0);
}

}  // namespace
