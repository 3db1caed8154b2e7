// The package counter file gone for a while, as when the powercap driver is unloaded, under the
// whole program with the RAPL meter: the phases whose readings failed report 0 energy and are
// named on standard error, and every other phase keeps an energy that its span can explain.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "../energymon/fake_powercap.h"
#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// A package counter that grows by 2000 microjoules every 2 ms (about one watt) in a thread of its
// own, and whose file can be taken away and put back. Each value is written aside and renamed
// over the counter, so a reading never meets a half-written file.
class GrowingCounter {
   public:
    explicit GrowingCounter(FakePowercap& tree) : tree_(tree) {
        tree_.addZone("0", "package-0", energy_);
        writer_ = std::thread([this] {
            while (!stop_.load()) {
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    energy_ += 2000;
                    if (present_) replace(tree_.path("0", "energy_uj"));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~GrowingCounter() {
        stop_.store(true);
        writer_.join();
    }
    GrowingCounter(const GrowingCounter&) = delete;
    GrowingCounter& operator=(const GrowingCounter&) = delete;

    void remove() {
        std::lock_guard<std::mutex> guard(lock_);
        present_ = false;
        std::remove(tree_.path("0", "energy_uj").c_str());
    }
    void restore() {
        std::lock_guard<std::mutex> guard(lock_);
        present_ = true;
        replace(tree_.path("0", "energy_uj"));
    }

   private:
    void replace(const std::string& file) {
        const std::string aside = file + ".new";
        std::ofstream(aside) << energy_ << '\n';
        std::rename(aside.c_str(), file.c_str());
    }

    FakePowercap& tree_;
    std::mutex lock_;
    uint64_t energy_ = 5000000000;
    bool present_ = true;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

bool waitFor(const ChildProcess& child, const std::string& text, int seconds) {
    return waitUntil(
        child, [&] { return child.outSoFar().find(text) != std::string::npos; },
        std::chrono::seconds(seconds));
}

std::vector<std::string> failedReadingLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("a meter reading failed", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(FailedEnergyReadings, PhasesWhoseReadingFailedGetNoEnergyAndAreNamed) {
    // Before any thread exists: a mount namespace cannot be made by a process of several threads.
    if (const std::string reason = whyNoMountNamespace(); !reason.empty()) GTEST_SKIP() << reason;
    FakePowercap tree;
    GrowingCounter counter(tree);

    // At 100000 reads per second the first run phase lasts 1.5 seconds, the second 0.75.
    const TraceFiles files(readsOnly({.recordCount = 500, .operationCount = 150000}));
    ChildProcess child(files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));
    // The idle period is 0 and the load phase takes microseconds, so a rate's line comes just
    // before the run phase of its one sample.
    ASSERT_TRUE(waitFor(child, "at inputRate 100000 per", 30)) << child.outSoFar();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    counter.remove();  // within the first run phase: its end reading fails
    const bool secondRate = waitFor(child, "at inputRate 200000 per", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    counter.restore();  // within the second run phase: every reading of that sample but its last failed
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (readResultFile(files.resultPath()).rows.size() < 5 && !child.ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child.pid(), SIGKILL);
    const ProgramResult r = child.wait();
    ASSERT_TRUE(secondRate) << r.out << r.err;

    const ResultFile file = readResultFile(files.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 5u) << r.out << r.err;
    EXPECT_EQ(failedReadingLines(r.err),
              (std::vector<std::string>{"a meter reading failed: the run phase of ConfigID 1, sample 0, gets energy 0",
                                        "a meter reading failed: the idle phase of ConfigID 2, sample 0, gets energy 0",
                                        "a meter reading failed: the load phase of ConfigID 2, sample 0, gets energy 0",
                                        "a meter reading failed: the run phase of ConfigID 2, sample 0, gets energy 0"}))
        << r.err;
    // Cells: 6 load energy, 8 load joules per operation, 17 idle energy, 18 run energy, 20 run
    // joules per operation.
    const auto& first = file.rows[1];
    const auto& second = file.rows[2];
    EXPECT_EQ(first[18], "0");
    EXPECT_EQ(std::stod(first[20]), 0.0);
    for (const int cell : {6, 17, 18}) EXPECT_EQ(second[cell], "0") << "cell " << cell;
    for (const int cell : {8, 20}) EXPECT_EQ(std::stod(second[cell]), 0.0) << "cell " << cell;
    // The phases around them: about a watt over their span, and never more than twice that.
    const double microjoulesPerSecond = 2000 / 0.002;
    EXPECT_LE(std::stod(first[6]) + std::stod(first[17]), 2 * 2000.0 + 0.05 * microjoulesPerSecond);
    for (size_t row = 3; row < 5; ++row) {
        const double runEnergy = std::stod(file.rows[row][18]);
        const double runTime = std::stod(file.rows[row][14]);
        EXPECT_GT(runEnergy, 0.0) << "row " << row;
        EXPECT_LE(runEnergy, 2 * runTime * microjoulesPerSecond + 2000) << "row " << row;
    }
}

TEST(FailedEnergyReadings, AFailedFirstReadingOfTheRunIsNotTakenForACounterAtZero) {
    if (const std::string reason = whyNoMountNamespace(); !reason.empty()) GTEST_SKIP() << reason;
    FakePowercap tree;
    GrowingCounter counter(tree);

    // A run trace of 40 MB, whose loading and walk come between the load trace's line and the
    // first reading of the run, at the start of the first idle period.
    const TraceFiles files(
        readsOnly({.keyLength = 1, .fieldLength = 1, .recordCount = 500, .operationCount = 20000000}));
    // The delivered program, for its idle period of 5 seconds; -d 0 ends each run phase at once.
    ChildProcess child(files.argv(TARNWELL_BINARY, {"-d", "0"}));
    ASSERT_TRUE(waitFor(child, "loadQueries trace loaded", 30)) << child.outSoFar();
    counter.remove();
    const bool removedInTime = child.outSoFar().find("starting run") == std::string::npos;
    const bool idle = waitFor(child, "starting run", 30);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    counter.restore();  // within the first idle period: its end reading succeeds
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (readResultFile(files.resultPath()).rows.size() < 2 && !child.ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child.pid(), SIGKILL);
    const ProgramResult r = child.wait();
    if (!removedInTime) GTEST_SKIP() << "the run trace was loaded before the counter could be removed";
    ASSERT_TRUE(idle) << r.out << r.err;

    const ResultFile file = readResultFile(files.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u) << r.out << r.err;
    EXPECT_EQ(file.rows[1][17], "0");  // idle energy, not the whole counter
    EXPECT_EQ(failedReadingLines(r.err),
              std::vector<std::string>{"a meter reading failed: the idle phase of ConfigID 1, sample 0, gets energy 0"})
        << r.err;
}

}  // namespace
