// Where startTest takes its readings among the barrier waits, seen from a worker that waits with
// it, and a phase whose workers end long before its duration timer: measured to its last wait,
// while the call itself waits out the timer's current step and no further one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "phase.h"
#include "phase_runner.h"
#include "scripted_meter.h"
#include "ts_util.h"
#include "workers.h"

namespace {

struct timespec now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// What the one worker saw around its waits; the barrier orders every access.
struct Seen {
    struct timespec beforeFirstWait, afterSecondWait, start;
    int readsBeforeFirstWait, readsAfterSecondWait, readsBeforeThirdWait;
} seen;

constexpr auto kWorkBetweenWaits = std::chrono::milliseconds(100);

void* watchingWorker(void*) {
    // Late at the first wait, so that a start reading taken before it would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen.readsBeforeFirstWait = scripted_meter::readCount();
    seen.beforeFirstWait = now();
    pthread_barrier_wait(&Barrier);
    pthread_barrier_wait(&Barrier);
    seen.afterSecondWait = now();
    seen.start = GlobalStartTime;
    seen.readsAfterSecondWait = scripted_meter::readCount();
    std::this_thread::sleep_for(kWorkBetweenWaits);
    seen.readsBeforeThirdWait = scripted_meter::readCount();
    pthread_barrier_wait(&Barrier);
    return nullptr;
}

std::atomic<int> usr1Count{0};

TEST(StartTest, ReadsBetweenTheWaitsAndWaitsOutOnlyTheTimerStepUnderWay) {
    signal(SIGUSR1, [](int) { usr1Count.fetch_add(1); });
    scripted_meter::Script script;
    script.readings = {1000, 1600};
    scripted_meter::set(script);
    const energymon em = scriptedMeter();
    usr1Count.store(0);
    running.store(1);
    // Two steps of the timer, of which the first outlasts the phase.
    const int setting = DurationSeconds;
    DurationSeconds = 11;
    std::atomic<bool> returned{false};
    std::chrono::steady_clock::time_point endRead{};
    std::thread watcher([&] {
        while (!returned.load() && scripted_meter::readCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        endRead = std::chrono::steady_clock::now();
    });
    const auto called = std::chrono::steady_clock::now();
    const PhaseRun run = runPhase(nullptr, 1, watchingWorker, DurationSeconds, em);
    const std::chrono::duration<double> call = std::chrono::steady_clock::now() - called;
    returned.store(true);
    watcher.join();
    signal(SIGUSR1, stoppRun);
    DurationSeconds = setting;

    EXPECT_EQ(seen.readsBeforeFirstWait, 0);
    EXPECT_EQ(seen.readsAfterSecondWait, 1);  // the start reading, between the first two waits
    EXPECT_EQ(seen.readsBeforeThirdWait, 1);
    EXPECT_EQ(scripted_meter::readCount(), 2);
    EXPECT_EQ(run.energy, 600u);
    // The phase's start time is read between the first two waits.
    EXPECT_GE(tsCompare(seen.start, seen.beforeFirstWait), 0);
    EXPECT_LE(tsCompare(seen.start, seen.afterSecondWait), 0);
    // Measured to the third wait, not to the timer's end.
    EXPECT_GE(run.time, std::chrono::duration<double>(kWorkBetweenWaits).count());
    EXPECT_LT(run.time, 5.0);
    EXPECT_LT(std::chrono::duration<double>(endRead - called).count(), 5.0) << "the end reading waited for the timer";
    // The timer's first step runs to its end; finding the flag down, it takes no second step.
    EXPECT_GE(call.count(), 9.5);
    EXPECT_LT(call.count(), 19.0);
    EXPECT_EQ(usr1Count.load(), 1);
    EXPECT_EQ(running.load(), 0);
}

}  // namespace
