// The phase protocol: the barrier, the run flag, the common start time, the duration timer and
// the main thread's side of a measured phase.
#ifndef TARNWELL_PHASE_H
#define TARNWELL_PHASE_H

#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <time.h>

#include <atomic>

#include "energymon.h"

// The run flag, only ever 0 or 1. The SIGUSR1 handler and the main thread store it, the run
// workers and the timer poll it; an atomic makes those unlocked accesses race-free.
extern "C" std::atomic<sig_atomic_t> running;
static_assert(std::atomic<sig_atomic_t>::is_always_lock_free, "the signal handler stores the run flag");
// Set by the SIGUSR2 handler; nothing reads it. Atomic for the same reason as the run flag: a
// signal from outside may run the handler on several threads at once.
extern "C" std::atomic<sig_atomic_t> Ended;
// CLOCK_MONOTONIC start of the current phase; written between barrier waits 1 and 2.
extern "C" struct timespec GlobalStartTime;
// Where the n workers of a thread count and the main thread meet, three times per phase.
extern "C" pthread_barrier_t Barrier;

// The main thread's side of a phase: the three waits, the energy (microjoules) and time
// (seconds) from just after wait 1 to just after wait 3 (energy 0 when a reading failed), and
// with a duration of 0 or more the timer thread. Leaves the run flag at 0.
extern "C" void startTest(uint64_t& energyUsed, double& timeUsed, const energymon& em, int DurationSeconds);
// The duration timer: 10-second steps, each slept to its end through caught signals, until
// DurationSeconds is reached or the flag drops, then SIGUSR1 to the process.
extern "C" void* sleepTimer(void* param);
// Unblocks SIGUSR1 and SIGUSR2 on the calling thread and the threads it starts from then on: a
// mask that blocks them is inherited through exec, and would keep -d and an outside SIGUSR1
// from ending a run phase.
void unblockRunSignals();
// SIGUSR1: ends the run phase.
extern "C" void stoppRun(int sig);
// SIGUSR2: caught, and only noted.
extern "C" void runEnded(int sig);

// Stops the program with status 255 for a thread call that failed with code error.
[[noreturn]] void stopThreadFailure(const char* message, int error);

#endif
