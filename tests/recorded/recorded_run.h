// One run of the recorded program (recorded_program.h) over a trace pair of its own, and its
// event log cut into what start-up, each sample and tear-down did.
#ifndef TARNWELL_RECORDED_RUN_H
#define TARNWELL_RECORDED_RUN_H

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"
#include "tracegen_lib.h"

struct Event {
    long long ns;                    // monotonic time of the line; for a store call, its end
    std::string what;                // "init", "insert", "meter", ...
    std::vector<std::string> words;  // what follows
    bool isMeter(const std::string& slot) const { return what == "meter" && words.at(0) == slot; }
    bool isData() const { return what == "insert" || what == "update" || what == "get" || what == "delete"; }
    // Of a data call: the calling thread and the monotonic time at which the call began.
    long long thread() const { return std::stoll(words.at(2)); }
    long long entered() const { return std::stoll(words.at(3)); }
};

// One sample's events, from its KVInit to its KVDestroy, and where its six readings stand: idle,
// load and run phase, a start and an end each.
struct SampleEvents {
    std::vector<Event> events;
    std::vector<size_t> reads;  // indices into events
    long long readAt(size_t r) const { return events.at(reads.at(r)).ns; }
};

struct RecordedLog {
    std::vector<Event> beforeSamples;
    std::vector<SampleEvents> samples;
    std::vector<Event> betweenSamples;  // after one sample's KVDestroy, before the next KVInit
    std::vector<Event> afterSamples;
};

RecordedLog splitLog(const std::vector<Event>& events);

// The run phase's data calls of a sample by worker, each worker's in the order it made them.
// Workers are told apart by their threads, and their numbers by the threads' ids, which the
// kernel hands out in the order the threads are created: the sweep creates worker 0 first.
std::vector<std::vector<Event>> runCallsByWorker(const SampleEvents& sample);

struct RecordedRun {
    TracePair pair;
    traceConfig_t header;
    std::unique_ptr<TraceFiles> files;
    ProgramResult result;
    std::vector<Event> events;
    RecordedLog log;
    ResultFile rows;
};

// slowSamples: the samples (from 0) whose store calls are slow.
std::unique_ptr<RecordedRun> runRecorded(const TraceSpec& spec, const std::vector<std::string>& options,
                                         const std::set<size_t>& slowSamples = {});

#endif
