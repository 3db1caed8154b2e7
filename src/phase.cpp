// The phase protocol shared by the load and the run phase.
#include "phase.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "benchmark.h"
#include "energy_readings.h"
#include "ts_util.h"

extern "C" {
std::atomic<sig_atomic_t> running{1};
std::atomic<sig_atomic_t> Ended{0};
struct timespec GlobalStartTime = {0, 0};
pthread_barrier_t Barrier;
}

void stopThreadFailure(const char* message, int error) {
    errno = error;  // the thread calls return their cause instead of setting errno
    perror(message);
    exit(-1);
}

// Does nothing but a lock-free atomic store, which is allowed in a signal handler. Relaxed order
// is enough because the flag publishes no other data.
extern "C" void stoppRun(int sig) {
    (void)sig;
    running.store(0, std::memory_order_relaxed);
}

extern "C" void runEnded(int sig) {
    (void)sig;
    Ended.store(1, std::memory_order_relaxed);
}

void unblockRunSignals() {
    sigset_t runSignals;
    sigemptyset(&runSignals);
    sigaddset(&runSignals, SIGUSR1);
    sigaddset(&runSignals, SIGUSR2);
    pthread_sigmask(SIG_UNBLOCK, &runSignals, nullptr);
}

extern "C" void* sleepTimer(void* param) {
    (void)param;
    const int sleepIntervalSec = 10;
    const struct timespec testDuration = tsCreate(sleepIntervalSec, 0);
    // 64 bits, so the last step cannot overflow for a duration near INT_MAX.
    for (int64_t s = 0; s < DurationSeconds && running.load(std::memory_order_relaxed) == 1;
         s += sleepIntervalSec) {
        // A step that a signal cuts short goes on to its end, unless the signal ended the phase.
        struct timespec stepEnd;
        clock_gettime(CLOCK_MONOTONIC, &stepEnd);
        stepEnd = tsAdd(stepEnd, testDuration);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &stepEnd, nullptr) == EINTR &&
               running.load(std::memory_order_relaxed) == 1) {
        }
    }
    kill(getpid(), SIGUSR1);
    pthread_exit(nullptr);
}

extern "C" void startTest(uint64_t& energyUsed, double& timeUsed, const energymon& em, int DurationSeconds) {
    pthread_barrier_wait(&Barrier);
    const uint64_t start_uj = readEnergy(em);
    clock_gettime(CLOCK_MONOTONIC, &GlobalStartTime);
    pthread_barrier_wait(&Barrier);

    const bool timed = DurationSeconds >= 0;
    pthread_t timer;
    if (timed) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        const int error = pthread_create(&timer, &attr, sleepTimer, nullptr);
        pthread_attr_destroy(&attr);
        if (error != 0) stopThreadFailure("failed: pthread_create\n", error);
    }

    pthread_barrier_wait(&Barrier);
    const uint64_t end_uj = readEnergy(em);
    struct timespec endTime;
    clock_gettime(CLOCK_MONOTONIC, &endTime);
    running.store(0, std::memory_order_relaxed);
    if (timed) {
        const int error = pthread_join(timer, nullptr);
        if (error != 0) stopThreadFailure("error, pthread_join\n", error);
    }
    energyUsed = energyBetween(start_uj, end_uj);
    timeUsed = tsFloat(tsSubtract(endTime, GlobalStartTime));
}
