/*
 * Runs child programs under a time limit, singly or from a small pool of threads, and turns their
 * endings and error output into values that tests can compare. The pool in runAll calls
 * runBounded, which starts a child and leaves the limit to waitBounded.
 */
#include "child_runs.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

ProgramResult runBounded(const ChildRun& run, int limitSeconds) {
    ChildProcess child(run.argv, run.workDir, run.setup);
    return waitBounded(child, limitSeconds);
}

ProgramResult waitBounded(ChildProcess& child, int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!child.ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child.pid(), SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also needed after the kill: it collects the ending, which then shows SIGKILL.
    return child.wait();
}

std::vector<ProgramResult> runAll(const std::vector<ChildRun>& runs, int limitSeconds) {
    // Most runs sleep through their paced intervals, so a few at a time overlap well even under
    // a suite that runs in parallel itself.
    const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    // Sized up front, so each thread writes only the elements whose index it drew from next, and
    // no lock is needed.
    std::vector<ProgramResult> results(runs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> runners;
    for (unsigned r = 0; r < parallel; ++r) {
        runners.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < runs.size();)
                results[i] = runBounded(runs[i], limitSeconds);
        });
    }
    // The threads use this function's locals by reference, so they must end before it returns.
    for (auto& runner : runners) runner.join();
    return results;
}

std::vector<std::string> messageLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("energymon", 0) != 0) lines.push_back(line);
    return lines;
}

bool sanitizerReported(const std::string& err) {
    // Undefined-behaviour reports may carry only "runtime error:", without a sanitizer's name.
    return err.find("Sanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos;
}

std::string endingOf(const ProgramResult& r) {
    return (r.exited ? "exit " : "signal ") + std::to_string(r.status);
}
