// SIGUSR1 and SIGUSR2 sent again and again from outside through a whole sweep: the program
// still ends normally, every row is complete, and every run phase that SIGUSR1 cut short
// reports its own shortened time.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_THREAD__)
// The kernel delivers the signals to the program's main thread, which waits at the barrier
// through every phase, and ThreadSanitizer holds a signal back until the waiting thread leaves
// its wait: no phase is cut short. The trace is short enough to run whole at every rate, and
// the run shows only that the handlers, run on any thread, break nothing.
constexpr bool phasesCutShort = false;
constexpr uint32_t operations = 20000;
#else
// So many short records that even the highest rate, 1900000 per second, needs more than 1.5
// seconds for them: every run phase is cut short by a SIGUSR1 long before that.
constexpr bool phasesCutShort = true;
constexpr uint32_t operations = 3000000;
#endif

TEST(SignalStorm, UsrSignalsThroughASweepLeaveCompleteRowsOfShortenedPhases) {
    const TraceFiles files(
        readsOnly({.keyLength = 3, .recordCount = 500, .operationCount = operations}));
    ChildProcess child(files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));

    // Until the handlers are in place a SIGUSR1 would end the program; they are before this line.
    const auto started = Clock::now();
    while (child.outSoFar().find("Internal clock resolution") == std::string::npos &&
           !child.ended() && Clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int usr1 = 0, usr2 = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (auto nextUsr1 = Clock::now(); !child.ended() && Clock::now() < deadline;) {
        kill(child.pid(), SIGUSR2);
        ++usr2;
        if (Clock::now() >= nextUsr1) {
            kill(child.pid(), SIGUSR1);
            ++usr1;
            nextUsr1 += std::chrono::milliseconds(50);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!child.ended()) kill(child.pid(), SIGKILL);
    const ProgramResult r = child.wait();
    std::cout << "sent " << usr1 << " SIGUSR1 and " << usr2 << " SIGUSR2\n";

    ASSERT_TRUE(r.exited && r.status == 0) << endingOf(r) << "\n" << r.err;
    EXPECT_FALSE(sanitizerReported(r.err)) << r.err;
    const ResultFile file = readResultFile(files.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u);
    for (size_t row = 1; phasesCutShort && row < file.rows.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_LT(std::stoul(file.rows[row][10]), operations);  // executed
        const double runTime = std::stod(file.rows[row][14]);
        EXPECT_GT(runTime, 0.0);
        EXPECT_LT(runTime, 1.0);
    }
}

}  // namespace
