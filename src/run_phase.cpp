// The run worker: paced intervals on a fixed grid of the monotonic clock, with one timed query
// every latencySampleInterval intervals.
#include <pthread.h>

#include <cerrno>

#include "pacing.h"
#include "phase.h"
#include "query_executor.h"
#include "results.h"
#include "ts_util.h"
#include "workers.h"

namespace {

struct timespec now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// Absolute sleeps: however long the work before them took, the grid point stays where it is. A
// signal that cuts one short is slept through, unless it ended the run phase: then the worker
// leaves at once, as the interval head finds the flag down.
void sleepUntil(const struct timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR &&
           running.load(std::memory_order_relaxed) != 0) {
    }
}

}  // namespace

extern "C" int execInterval(threadParam_t* p, uint32_t opsPerInterval, uint64_t& querieIndex) {
    // The interval runs on copies of the position and the record that no store call can see, so
    // they stay in registers instead of being written and read back around every call; the
    // caller gets both back when the interval's queries are done.
    uint64_t position = querieIndex;
    threadParam_t own = *p;
    uint64_t i = 0;
    while (i < opsPerInterval && own.numExecutedQueries < own.numQueries &&
           running.load(std::memory_order_relaxed) == 1) {
        execNextQuery(position, &own);
        ++i;
    }
    p->numExecutedQueries = own.numExecutedQueries;
    querieIndex = position;
    return static_cast<int>(i);
}

extern "C" struct timespec execTimedQuery(threadParam_t* p, uint64_t& querieIndex) {
    // Both readings go straight into the values that keep them: a copy of a fresh reading waits
    // for the clock's stores to reach it, and that wait would fall inside the timed window.
    struct timespec startLatency, endLatency;
    clock_gettime(CLOCK_MONOTONIC, &startLatency);
    const uint8_t queryType = execNextQuery(querieIndex, p);
    clock_gettime(CLOCK_MONOTONIC, &endLatency);
    setLatensySample(p->LatencySamples, tsFloat(tsSubtract(endLatency, startLatency)), queryType);
    return endLatency;
}

extern "C" void* execRunQueries(void* param) {
    threadParam_t* p = static_cast<threadParam_t*>(param);
    uint64_t querieIndex = 0;
    // Staggers the sampled intervals by worker, so the workers do not all time the same moment.
    uint32_t latencySampleCountDown =
        static_cast<uint32_t>(p->id % static_cast<uint64_t>(latencySampleInterval) + 1);
    struct timespec sleepTime = tsCreate(0, 0);
    // In 64 bits, so an interval of more than 2147 ms cannot overflow the product.
    const struct timespec intervalTime = tsCreate(0, static_cast<int64_t>(IntervalMS) * 1000000);
    const struct timespec intervalOffset = gridOffset(IntervalMS, p->numThreads, p->id);
    const uint32_t offsetOperations = partialIntervalOperations(p->opsPerInterval, p->numThreads, p->id);
    const uint32_t opsPerInterval = static_cast<uint32_t>(p->opsPerInterval);

    pthread_barrier_wait(&Barrier);
    pthread_barrier_wait(&Barrier);
    const struct timespec startTime = now();

    struct timespec intervalEnd;
    if (p->id == 0) {
        intervalEnd = tsAdd(GlobalStartTime, intervalTime);
    } else {
        // The partial interval up to the start of this worker's shifted grid; its sleep is not
        // part of the sleep total.
        intervalEnd = tsAdd(GlobalStartTime, intervalOffset);
        execInterval(p, offsetOperations, querieIndex);
        sleepUntil(intervalEnd);
        intervalEnd = tsAdd(intervalEnd, intervalTime);
    }

    while (running.load(std::memory_order_relaxed) != 0 && p->numExecutedQueries < p->numQueries) {
        struct timespec currentTime;
        if (latencySampleCountDown != 0) {
            execInterval(p, opsPerInterval, querieIndex);
            currentTime = now();
            --latencySampleCountDown;
        } else {
            execInterval(p, opsPerInterval == 0 ? 0 : opsPerInterval - 1, querieIndex);
            // The timed query ignores the run flag, so a sampled interval keeps its sample.
            currentTime = p->numExecutedQueries < p->numQueries ? execTimedQuery(p, querieIndex) : now();
            latencySampleCountDown = static_cast<uint32_t>(latencySampleInterval - 1);
        }
        // The planned sleep is counted, not the measured one; an overrun adds nothing and does
        // not move the grid, so a late worker catches up back to back.
        if (tsCompare(currentTime, intervalEnd) == -1) {
            sleepTime = tsAdd(sleepTime, tsSubtract(intervalEnd, currentTime));
            sleepUntil(intervalEnd);
        }
        intervalEnd = tsAdd(intervalEnd, intervalTime);
    }

    const struct timespec endTime = now();
    pthread_barrier_wait(&Barrier);
    p->totalTime = tsFloat(tsSubtract(endTime, startTime));
    p->sleepTime = tsFloat(sleepTime);
    p->Throughput = static_cast<double>(p->numExecutedQueries) / p->totalTime;
    pthread_exit(nullptr);
}
