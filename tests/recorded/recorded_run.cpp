#include "recorded_run.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "recorded_program.h"

namespace {

std::vector<Event> readEvents(const std::string& path) {
    std::vector<Event> events;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Event e;
        words >> e.ns >> e.what;
        for (std::string w; words >> w;) e.words.push_back(w);
        events.push_back(e);
    }
    return events;
}

// The environment of the child for the span of one run.
class ScopedEnv {
   public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

   private:
    const char* name_;
};

std::string commaList(const std::set<size_t>& numbers) {
    std::string list;
    for (const size_t n : numbers) list += (list.empty() ? "" : ",") + std::to_string(n);
    return list;
}

}  // namespace

RecordedLog splitLog(const std::vector<Event>& events) {
    RecordedLog log;
    bool inSample = false;
    std::vector<Event> outside;
    for (const Event& e : events) {
        if (e.what == "init") {
            if (log.samples.empty()) {
                log.beforeSamples = outside;
            } else {
                log.betweenSamples.insert(log.betweenSamples.end(), outside.begin(), outside.end());
            }
            outside.clear();
            log.samples.emplace_back();
            inSample = true;
        }
        if (!inSample) {
            outside.push_back(e);
            continue;
        }
        SampleEvents& sample = log.samples.back();
        if (e.isMeter("read")) sample.reads.push_back(sample.events.size());
        sample.events.push_back(e);
        if (e.what == "destroy") inSample = false;
    }
    (log.samples.empty() ? log.beforeSamples : log.afterSamples) = outside;
    return log;
}

std::vector<std::vector<Event>> runCallsByWorker(const SampleEvents& sample) {
    std::map<long long, std::vector<Event>> byThread;
    if (sample.reads.size() != 6) return {};
    for (size_t i = sample.reads[4] + 1; i < sample.reads[5]; ++i) {
        const Event& e = sample.events[i];
        if (e.isData()) byThread[e.thread()].push_back(e);
    }
    std::vector<std::vector<Event>> workers;
    for (auto& [thread, calls] : byThread) workers.push_back(std::move(calls));
    return workers;
}

std::unique_ptr<RecordedRun> runRecorded(const TraceSpec& spec, const std::vector<std::string>& options,
                                         const std::set<size_t>& slowSamples) {
    auto run = std::make_unique<RecordedRun>();
    run->pair = makeTracePair(spec);
    run->header = traceHeader(spec);
    run->files = std::make_unique<TraceFiles>(run->pair);
    const std::string log = run->files->dir.file("events.log");
    const ScopedEnv logEnv(recorded_program::eventLogVariable, log);
    const ScopedEnv keyEnv(recorded_program::keyLengthVariable, std::to_string(spec.keyLength));
    const ScopedEnv slowEnv(recorded_program::slowSamplesVariable, commaList(slowSamples));
    run->result = runProgram(run->files->argv(TARNWELL_RECORDED_BINARY, options));
    run->events = readEvents(log);
    run->log = splitLog(run->events);
    run->rows = readResultFile(run->files->resultPath("RECORDING"));
    return run;
}
