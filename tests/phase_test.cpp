// The phase protocol with real load workers: every load record reaches the store once, the
// phase's energy and time, the run flag and the two signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "phase.h"
#include "phase_runner.h"
#include "recording_backend.h"
#include "scripted_meter.h"
#include "tracegen_lib.h"
#include "workers.h"

namespace {

// Runs a load phase of n workers over a fresh load trace and checks that each worker counted its
// whole segment; returns the keys the store received, sorted, beside the keys of the trace.
void runLoadPhase(int n, std::vector<const char*>& received, std::vector<const char*>& expected, PhaseRun& run) {
    TraceSpec spec;
    spec.recordCount = 1001;
    spec.loadTypes = {QINSERT, QREAD, QUPDATE, QDELETE};
    static TracePair pair;  // the workers point into it
    pair = makeTracePair(spec);
    const traceConfig_t header = traceHeader(spec);
    sizeOfLoadQueriesGlobal = pair.load.size() - 29;
    const char* body = pair.load.data() + 29;
    std::vector<uint32_t> counts(n);
    std::vector<uint64_t> offsets(n);
    defineLoadSegments(counts.data(), offsets.data(), body, n, &header);

    KVDB_t kvdb;
    std::vector<threadParam_t> tp(n);
    setThreadParams(tp.data(), n, 1000.0);
    for (int t = 0; t < n; ++t) {
        tp[t].id = t;
        tp[t].trace = &header;
        tp[t].kvdb = &kvdb;
        tp[t].queries = body + offsets[t];
        tp[t].numQueries = counts[t];
    }
    recording::reset();
    scripted_meter::Script script;
    script.readings = {1000, 1600};
    scripted_meter::set(script);
    run = runPhase(tp.data(), n, execLoadQueries, -1, scriptedMeter());
    for (int t = 0; t < n; ++t) EXPECT_EQ(tp[t].numExecutedQueries, counts[t]) << "worker " << t << " of " << n;

    for (const auto& call : recording::calls()) received.push_back(call.key);
    for (uint64_t r = 0; r < spec.recordCount; ++r) expected.push_back(pair.load.data() + recordOffset(pair.load, header, r) + 1);
    std::sort(received.begin(), received.end());
    std::sort(expected.begin(), expected.end());
}

TEST(LoadPhase, EveryRecordReachesTheStoreOnceOnAnyThreadCount) {
    for (int n : {1, 3, 8}) {
        running.store(1);
        std::vector<const char*> received, expected;
        PhaseRun run;
        runLoadPhase(n, received, expected, run);
        EXPECT_EQ(received, expected) << n << " threads";
        EXPECT_EQ(run.energy, 600u);
        EXPECT_GT(run.time, 0.0);
        EXPECT_EQ(running.load(), 0);
    }
}

TEST(LoadPhase, ALoweredRunFlagDoesNotShortenIt) {
    signal(SIGUSR1, stoppRun);
    running.store(1);
    raise(SIGUSR1);
    ASSERT_EQ(running.load(), 0);
    std::vector<const char*> received, expected;
    PhaseRun run;
    runLoadPhase(2, received, expected, run);
    EXPECT_EQ(received, expected);
}

TEST(Signals, Usr2OnlyNotesItselfOnEveryThreadAtOnce) {
    signal(SIGUSR2, runEnded);
    running.store(1);
    Ended.store(0);
    // A signal from outside runs the handler on whichever thread takes it, so several threads
    // may run it at the same time.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) raise(SIGUSR2);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(Ended.load(), 1);
    EXPECT_EQ(running.load(), 1);
}

std::atomic<int> usr1Count{0};

TEST(StartTest, TimerRunsOnlyForADurationOfZeroOrMore) {
    signal(SIGUSR1, [](int) { usr1Count.fetch_add(1); });
    scripted_meter::set({});
    const energymon em = scriptedMeter();
    for (const auto& [duration, signals] : {std::pair{-1, 0}, std::pair{0, 1}}) {
        usr1Count.store(0);
        running.store(1);
        DurationSeconds = duration;  // the timer reads the setting itself
        const auto start = std::chrono::steady_clock::now();
        runPhase(nullptr, 0, nullptr, duration, em);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0) << duration;  // a duration of 0 ends at once
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(usr1Count.load(), signals) << duration;
        EXPECT_EQ(running.load(), 0);
    }
    signal(SIGUSR1, stoppRun);
}

TEST(ThreadFailureDeathTest, StopsWithStatus255AndTheCallsCauseOnTheNextLine) {
    // The thread calls return their cause rather than set errno: the text must be that cause's.
    errno = 0;
    EXPECT_EXIT(stopThreadFailure("failed: pthread_create\n", EAGAIN), testing::ExitedWithCode(255),
                "^failed: pthread_create\n: Resource temporarily unavailable\n$");
    EXPECT_EXIT(stopThreadFailure("error, pthread_join\n", ESRCH), testing::ExitedWithCode(255),
                "^error, pthread_join\n: No such process\n$");
}

}  // namespace
