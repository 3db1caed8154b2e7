// One result file over a run's life: its header row from the start, whatever stops the run
// later, and no second run that empties or writes it while the first still writes its rows.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

// So many records that the first sample, at 100000 per second, lasts a second, and the sweep
// some seconds.
const TraceSpec longSweep{.recordCount = 50, .operationCount = 100000};

// Whether shown came true before the child ended or 20 seconds passed.
bool waitFor(const ChildProcess& child, const std::function<bool()>& shown) {
    return waitUntil(child, shown, std::chrono::seconds(20));
}

TEST(ResultFileLifetime, ASecondRunIsRefusedBeforeLoadingAndTheFirstKeepsAllItsRows) {
    const TraceFiles files(longSweep);
    const std::vector<std::string> argv = files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"});
    ChildProcess first(argv);
    ASSERT_TRUE(waitFor(first, [&] {
        return readFile(files.resultPath()).rfind("Interface,", 0) == 0;
    })) << first.outSoFar();

    const ProgramResult second = runBounded({argv, ""}, 20);
    const ProgramResult r = waitBounded(first, 60);

    ASSERT_TRUE(second.exited) << endingOf(second);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(messageLines(second.err),
              std::vector<std::string>{"result file " + files.resultPath() +
                                       " is in use by another run"})
        << second.err;
    EXPECT_EQ(second.out.find("trace loaded"), std::string::npos) << second.out;

    ASSERT_TRUE(r.exited && r.status == 0) << endingOf(r) << "\n" << r.err;
    const ResultFile file = readResultFile(files.resultPath());
    EXPECT_TRUE(file.complete);
    ASSERT_EQ(file.rows.size(), 1 + countOf(r.out, "sample 0 done\n"));
    EXPECT_EQ(file.rows[0][0], "Interface");
    for (size_t row = 1; row < file.rows.size(); ++row)
        EXPECT_EQ(file.rows[row][2], std::to_string(row));  // configID: none lost or doubled
}

TEST(ResultFileLifetime, AFileThatIsThereStaysLockedWhileTheTracesLoad) {
    // Some 47 MB of load trace, tens of milliseconds of loading: long enough to stop the program
    // in it, after the meter's lines (printed once the file is claimed) and before the header.
    const TraceFiles files(TraceSpec{.recordCount = 400000, .operationCount = 10});
    ASSERT_TRUE(writeFile(files.resultPath(), ""));
    bool seenInLoading = false;
    for (int attempt = 0; attempt < 5 && !seenInLoading; ++attempt) {
        ChildProcess child(files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1", "-m", "1"}));
        const bool claimed = waitFor(child, [&] {
            return child.outSoFar().find("EnergyMon initialize") != std::string::npos;
        });
        kill(child.pid(), SIGSTOP);
        if (claimed && readFile(files.resultPath()).empty()) {
            seenInLoading = true;
            const int descriptor = open(files.resultPath().c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            EXPECT_NE(flock(descriptor, LOCK_EX | LOCK_NB), 0) << "the file was free while the traces loaded";
            close(descriptor);
        }
        kill(child.pid(), SIGCONT);
        const ProgramResult r = waitBounded(child, 60);
        ASSERT_TRUE(r.exited && r.status == 0) << endingOf(r) << "\n" << r.err;
    }
    EXPECT_TRUE(seenInLoading) << "the program was never stopped while loading";
}

TEST(ResultFileLifetime, ARunStoppedBeforeItsFirstRowLeavesTheHeaderRow) {
    // A child inherits an ignored SIGINT, as a test runner in the background may have it.
    signal(SIGINT, SIG_DFL);
    const TraceFiles files(longSweep);
    ChildProcess child(files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));
    ASSERT_TRUE(waitFor(child, [&] {
        return child.outSoFar().find("starting run") != std::string::npos;
    })) << child.outSoFar();
    kill(child.pid(), SIGINT);
    const ProgramResult r = waitBounded(child, 20);

    ASSERT_FALSE(r.exited) << endingOf(r);
    EXPECT_EQ(r.status, SIGINT);
    EXPECT_EQ(r.out.find("sample 0 done"), std::string::npos) << r.out;
    const ResultFile file = readResultFile(files.resultPath());
    EXPECT_TRUE(file.complete);
    ASSERT_EQ(file.rows.size(), 1u);
    EXPECT_EQ(file.rows[0][0], "Interface");
}

}  // namespace
