// The whole program end to end on the test program with small compiled-in settings (no idle
// period, one sample per rate, rates 100000 to 1900000 in steps of 100000).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "first_row.h"
#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"
#include "tracegen_lib.h"

namespace {

// Sends sig to each thread of process pid, not to the process, which the kernel hands to its
// main thread: so the workers and the timer get it in their sleeps.
void signalEveryThread(pid_t pid, int sig) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        syscall(SYS_tgkill, pid, std::stoi(task.path().filename()), sig);
}

TraceSpec smallSpec(uint32_t operations = 2000) {
    TraceSpec spec;
    spec.recordCount = 500;
    spec.operationCount = operations;
    return spec;
}

// The schedule that -t first -m last gives the small program (rates 100000 to 1900000 in steps of
// 100000, one sample each), over a trace of 500 load and 2000 run records replayed whole (-d -1):
// every thread count from first to last starts again at the first rate and goes up a step per
// row until the maximum, or until a row that left no sleep, which on a busy machine may come
// early; the configurations count on across thread counts. The thread counts and rates come from
// the command line and the settings, not from the rows.
void expectSchedule(const ProgramResult& r, const std::string& resultPath, int first, int last) {
    ASSERT_TRUE(r.exited && r.status == 0) << r.err;
    const ResultFile file = readResultFile(resultPath);
    ASSERT_TRUE(file.complete);
    size_t row = 1;
    for (int n = first; n <= last; ++n) {
        for (uint32_t rate = 100000; rate < 2000000; rate += 100000, ++row) {
            ASSERT_LT(row, file.rows.size()) << "no row for " << n << " threads at " << rate;
            const std::vector<std::string>& cells = file.rows[row];
            EXPECT_EQ(cells[2], std::to_string(row));  // configID
            EXPECT_EQ(cells[3], std::to_string(n));
            EXPECT_EQ(cells[4], "500");
            EXPECT_EQ(cells[9], std::to_string(2000 * n));   // operations in the trace
            EXPECT_EQ(cells[10], std::to_string(2000 * n));  // executed: the whole trace each
            EXPECT_NEAR(std::stod(cells[11]), rate, 1e-6 * rate) << "row " << row;
            EXPECT_EQ(countOf(r.out, "starting run with " + std::to_string(n) + " threads at inputRate " +
                                         std::to_string(rate) + " per secound repeating with 1 samples\n"),
                      1u);
            if (std::stod(cells[16]) == 0) {  // no sleep left: the next thread count starts
                ++row;
                break;
            }
        }
    }
    EXPECT_EQ(file.rows.size(), row) << "rows after the last thread count's last rate";
    EXPECT_EQ(countOf(r.out, "starting run"), row - 1);
    EXPECT_EQ(countOf(r.out, "\tsample 0 done\n"), row - 1);
}

TEST(Sweep, OneThreadCountRunsEveryRateBelowTheMaximum) {
    const TraceFiles sweep(smallSpec());
    const ProgramResult r = runProgram(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));
    expectSchedule(r, sweep.resultPath(), 1, 1);
}

TEST(Sweep, RatesEndAfterARateWhoseLastSampleLeftNoSleep) {
    // With no run record, the one worker runs no interval and so never sleeps.
    const TraceFiles sweep(smallSpec(0));
    const ProgramResult r = runProgram(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));
    ASSERT_TRUE(r.exited && r.status == 0) << r.err;
    EXPECT_EQ(countOf(r.out, "starting run"), 1u);
    EXPECT_EQ(countOf(r.out, "lastSleepTime 0.000000 time"), 1u);
    EXPECT_EQ(readResultFile(sweep.resultPath()).rows.size(), 2u);
}

TEST(Sweep, ThreadCountsFollowEachOtherAndConfigurationsCountOn) {
    const TraceFiles sweep(smallSpec());
    const ProgramResult r =
        runProgram(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "-1", "-t", "2", "-m", "4"}));
    expectSchedule(r, sweep.resultPath(), 2, 4);
}

TEST(Sweep, TheDurationTimerCountsInStepsOfTenSecondsThatSignalsDoNotCutShort) {
#if defined(__SANITIZE_THREAD__)
    // The timer's signal reaches the main thread while it waits at the barrier, and
    // ThreadSanitizer holds a signal back until the waiting thread leaves its wait.
    GTEST_SKIP() << "under ThreadSanitizer a signal to a thread waiting at a barrier is deferred";
#endif
    // One slow test, by design: -d 1 is one step of the timer, so the first run phase lasts ten
    // seconds, not one (a shorter step) nor twenty (a second step). At 100000 queries per second
    // the trace would last 25 seconds. SIGUSR2 every half millisecond to every thread of the
    // program through that run phase must change none of it: the timer sleeps its step through,
    // and each worker its intervals, so the phase is paced and its sleep is slept.
    const TraceFiles sweep(readsOnly(smallSpec(2500000)));
    ChildProcess child(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "1"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (child.outSoFar().find("starting run") == std::string::npos && !child.ended() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int sent = 0;
    for (auto nextLook = std::chrono::steady_clock::now();
         !child.ended() && std::chrono::steady_clock::now() < deadline;) {
        signalEveryThread(child.pid(), SIGUSR2);
        ++sent;
        if (std::chrono::steady_clock::now() >= nextLook) {
            if (readResultFile(sweep.resultPath()).rows.size() >= 2) break;
            nextLook += std::chrono::milliseconds(50);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child.pid(), SIGKILL);
    child.wait();
    const ResultFile file = readResultFile(sweep.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u) << "no row within 90 seconds";
    EXPECT_GT(sent, 1000);
    EXPECT_EQ(file.rows[1][13], "1");  // the target runtime
    const double runTime = std::stod(file.rows[1][14]);
    EXPECT_GE(runTime, 10.0);
    EXPECT_LT(runTime, 19.0);
    const unsigned long executed = std::stoul(file.rows[1][10]);
    EXPECT_LT(executed, 2500000u);  // ended by the timer, not the trace
    EXPECT_LE(executed, 1.1 * 100000 * runTime);  // paced at the target rate
    EXPECT_LE(std::stod(file.rows[1][16]), runTime);  // the sleep time counted was slept
}

TEST(Sweep, DurationZeroEndsTheRunPhaseAtOnceWhenStartedWithUsrSignalsBlocked) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under ThreadSanitizer a signal to a thread waiting at a barrier is deferred";
#endif
    // A blocked mask is inherited through fork and exec. At 100000 queries per second the trace
    // would last 3 seconds.
    const TraceFiles sweep(readsOnly(smallSpec(300000)));
    sigset_t usrSignals, before;
    sigemptyset(&usrSignals);
    sigaddset(&usrSignals, SIGUSR1);
    sigaddset(&usrSignals, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usrSignals, &before), 0);
    ChildProcess child(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "0"}));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    const ProgramResult r = stopAtFirstRow(child, sweep.resultPath(), std::chrono::seconds(60));
    const ResultFile file = readResultFile(sweep.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u) << r.out << r.err;
    EXPECT_EQ(file.rows[1][13], "0");
    EXPECT_LT(std::stoul(file.rows[1][10]), 300000u);
    EXPECT_LT(std::stod(file.rows[1][14]), 1.0);
}

TEST(Sweep, StartUpOrderDecidesWhatAFailureLeaves) {
    {
        const TraceFiles sweep(smallSpec());
        const ProgramResult r = runProgram(sweep.argv(TARNWELL_NO_METER_BINARY, {}));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("energymon fails to initialize: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("loadQueries"), std::string::npos);  // stopped before loading
    }
    {
        const TraceFiles sweep(smallSpec());
        std::vector<std::string> argv = sweep.argv(TARNWELL_SMALL_BINARY, {});
        argv[4] = sweep.dir.file("missing_RUN.bin");
        const ProgramResult r = runProgram(argv);
        EXPECT_EQ(r.status, 1);
        struct stat status;
        EXPECT_NE(stat((sweep.dir.path() + "/trace:missing_RUN.bin_KV:DUMMY.csv").c_str(), &status), 0);
    }
    {
        const TraceFiles sweep(smallSpec(), Variant::badType);
        const ProgramResult r = runProgram(sweep.argv(TARNWELL_SMALL_BINARY, {}));
        EXPECT_EQ(r.status, 1);
        const ResultFile file = readResultFile(sweep.resultPath());
        EXPECT_EQ(file.rows.size(), 1u);  // the header row alone
        EXPECT_TRUE(file.complete);
    }
}

}  // namespace
