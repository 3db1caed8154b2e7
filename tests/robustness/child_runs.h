// Running the program many times under hostile conditions, and judging how each run ended by
// what every run promises: an exit (never a signal), and a message for every failure.
#ifndef TARNWELL_CHILD_RUNS_H
#define TARNWELL_CHILD_RUNS_H

#include <string>
#include <vector>

#include "run_program.h"

struct ChildRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string workDir;            // empty: the current directory
    ChildSetup setup = {};
};

// Runs to its end, or is killed after limitSeconds, so a hang fails as SIGKILL instead of
// stalling the suite.
ProgramResult runBounded(const ChildRun& run, int limitSeconds);
// The same for a child already started.
ProgramResult waitBounded(ChildProcess& child, int limitSeconds);
// Every run, parallel of them at a time; the results in the order of runs.
std::vector<ProgramResult> runAll(const std::vector<ChildRun>& runs, int limitSeconds);

// Standard error without the energy meter's lines, which report a missing RAPL counter on every
// start on machines without one.
std::vector<std::string> messageLines(const std::string& err);
// Whether a sanitizer reported anything; its reports end the child with a plain exit status.
bool sanitizerReported(const std::string& err);
// "exit 1", "signal 11" and the like, for counts and failure messages.
std::string endingOf(const ProgramResult& r);

#endif
