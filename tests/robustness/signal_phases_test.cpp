// Each signal alone, sent to the process as a user sends it, into each phase of the first sample
// of the recorded program: SIGUSR1 ends the run phase it meets and changes nothing elsewhere;
// SIGUSR2 changes nothing anywhere. The event log says when each phase began and ended; the
// second sample, which no signal meets, runs as the first does without one.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"

namespace {

// The program's compiled-in settings: an idle period of 1 second, one rate of 1000 queries per
// second (25 per interval), two samples.
constexpr long long kIdleNs = 1000000000;
constexpr uint32_t kLoadRecords = 1000;  // a second of load phase in a slow sample
constexpr uint32_t kRunRecords = 1500;   // a run phase of 1.5 seconds
constexpr double kRunSeconds = 1.5;

// A sample reads the meter twice per phase, in this order: reading 2p (from 0) starts phase p.
enum Phase { idlePhase, loadPhase, runPhase };
const char* const phaseNames[] = {"idle", "load", "run"};

long long monotonicNs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct LogLine {
    long long ns;
    std::string event;
};

std::vector<LogLine> readLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        LogLine l;
        std::istringstream words(line);
        words >> l.ns;
        std::getline(words >> std::ws, l.event);
        lines.push_back(l);
    }
    return lines;
}

bool isReading(const LogLine& l) { return l.event.rfind("meter read ", 0) == 0; }

// Counted without parsing the lines, as the log is looked at every few milliseconds.
size_t readingsIn(const std::string& path) {
    const std::string log = readFile(path);
    size_t count = 0;
    for (size_t at = log.find(" meter read "); at != std::string::npos; at = log.find(" meter read ", at + 1))
        ++count;
    return count;
}

struct Case {
    int signal;
    Phase phase;
    std::string name() const { return std::string(signal == SIGUSR1 ? "SIGUSR1" : "SIGUSR2") + " in " + phaseNames[phase]; }
};

struct SignalledRun {
    Case c;
    std::unique_ptr<TraceFiles> files;
    std::string log;
    std::unique_ptr<ChildProcess> child;
    std::optional<long long> phaseSeenNs, sentNs;
    ProgramResult result;
};

// Starts the program with its own event log; its load phases are slow in the first sample when
// that is the phase to hit, each store call a millisecond long.
void start(SignalledRun& run) {
    TraceSpec spec;
    spec.recordCount = kLoadRecords;
    spec.operationCount = kRunRecords;
    run.files = std::make_unique<TraceFiles>(spec);
    run.log = run.files->dir.file("events.log");
    // Set while the child forks and so copied into it; the test runs nothing else meanwhile.
    setenv("TARNWELL_EVENT_LOG", run.log.c_str(), 1);
    setenv("TARNWELL_RECORDING_SLOW_SAMPLES", run.c.phase == loadPhase ? "0" : "", 1);
    run.child = std::make_unique<ChildProcess>(run.files->argv(TARNWELL_RECORDED_PHASES_BINARY, {"-d", "-1"}));
    unsetenv("TARNWELL_EVENT_LOG");
    unsetenv("TARNWELL_RECORDING_SLOW_SAMPLES");
}

// Sends the signal 300 ms after the phase has begun, well inside it: every phase to hit lasts
// a second or more.
void sendWhenInPhase(SignalledRun& run) {
    if (run.sentNs) return;
    if (!run.phaseSeenNs) {
        if (readingsIn(run.log) > 2 * static_cast<size_t>(run.c.phase)) run.phaseSeenNs = monotonicNs();
        return;
    }
    if (monotonicNs() < *run.phaseSeenNs + 300000000) return;
    kill(run.child->pid(), run.c.signal);
    run.sentNs = monotonicNs();
}

TEST(SignalPhases, Usr1EndsOnlyTheRunPhaseItMeetsAndUsr2ChangesNothing) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under ThreadSanitizer a signal to a thread waiting at a barrier is deferred";
#endif
    std::vector<SignalledRun> runs;
    for (const int sig : {SIGUSR1, SIGUSR2})
        for (const Phase phase : {idlePhase, loadPhase, runPhase}) runs.push_back(SignalledRun{{sig, phase}, {}, {}, {}, {}, {}, {}});
    for (SignalledRun& run : runs) start(run);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
        running = false;
        for (SignalledRun& run : runs) {
            if (run.child->ended()) continue;
            running = true;
            sendWhenInPhase(run);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (SignalledRun& run : runs) {
        if (!run.child->ended()) kill(run.child->pid(), SIGKILL);
        run.result = run.child->wait();
    }

    for (const SignalledRun& run : runs) {
        SCOPED_TRACE(run.c.name());
        const ProgramResult& r = run.result;
        ASSERT_TRUE(r.exited && r.status == 0) << (r.exited ? "exit " : "signal ") << r.status << "\n" << r.err;
        const ResultFile file = readResultFile(run.files->resultPath("RECORDING"));
        ASSERT_TRUE(file.complete);
        ASSERT_EQ(file.rows.size(), 3u);  // the header and the two samples
        std::vector<long long> readings;
        std::vector<size_t> readingAt;  // index of each reading among the lines
        const std::vector<LogLine> lines = readLog(run.log);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!isReading(lines[i])) continue;
            readings.push_back(lines[i].ns);
            readingAt.push_back(i);
        }
        ASSERT_EQ(readings.size(), 12u);
        ASSERT_TRUE(run.sentNs.has_value()) << "the phase was never seen to begin";
        const size_t begin = 2 * static_cast<size_t>(run.c.phase);
        ASSERT_GT(*run.sentNs, readings[begin]);
        ASSERT_LT(*run.sentNs, readings[begin + 1]) << "the signal came after the phase had ended";

        for (const size_t sample : {0u, 1u}) {
            SCOPED_TRACE("sample " + std::to_string(sample));
            const size_t first = 6 * sample;
            // The idle sleep, full length and no more.
            EXPECT_GE(readings[first + 1] - readings[first], kIdleNs);
            EXPECT_LT(readings[first + 1] - readings[first], 2 * kIdleNs - kIdleNs / 10);
            size_t loaded = 0;
            for (size_t i = readingAt[first + 2] + 1; i < readingAt[first + 3]; ++i)
                loaded += lines[i].event.rfind("insert ", 0) == 0;
            EXPECT_EQ(loaded, kLoadRecords);
            const auto& row = file.rows[1 + sample];
            const unsigned long executed = std::stoul(row[10]);
            const double runTime = std::stod(row[14]);
            if (sample == 0 && run.c.signal == SIGUSR1 && run.c.phase == runPhase) {
                EXPECT_LT(executed, kRunRecords);
                EXPECT_LT(runTime, kRunSeconds - 0.5);
            } else {
                EXPECT_EQ(executed, kRunRecords);
                EXPECT_GE(runTime, kRunSeconds - 0.05);
            }
        }
    }
}

}  // namespace
