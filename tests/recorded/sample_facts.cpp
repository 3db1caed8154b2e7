#include "sample_facts.h"

#include <algorithm>

#include "worker_pacing.h"

namespace {

double secondsOf(long long ns) { return static_cast<double>(ns) / 1e9; }

// The first store call of the events between two indices, by the time it began.
long long firstEntry(const SampleEvents& sample, size_t after, size_t before) {
    long long first = sample.events.at(before).ns;
    for (size_t i = after + 1; i < before; ++i)
        if (sample.events[i].isData()) first = std::min(first, sample.events[i].entered());
    return first;
}

struct PhaseClock {
    long long afterStart;  // the phase's start reading lies between these two
    long long beforeStart;
    long long afterEnd;    // the meter's end reading, just before the phase's end reading
};

// A worker's planned sleeps, which end at its grid points: interval m's planned sleep is its grid
// end less the reading taken after its last query, which lies between the end of that query's
// call and the start of the next one.
Span sleepOf(const WorkerPlan& plan, const std::vector<Event>& calls, const PhaseClock& clock) {
    const long long interval = RECORDED_INTERVAL_MS * 1000000LL;
    Span sleep;
    for (const LoopInterval& i : plan.intervals) {
        const long long gridEnd = plan.gridOffsetNs + static_cast<long long>(i.number) * interval;
        const long long readAfter = calls.at(i.end - 1).ns;
        const long long readBefore = i.end < calls.size() ? calls[i.end].entered() : clock.afterEnd;
        sleep.low += secondsOf(std::max(0LL, clock.afterStart + gridEnd - readBefore));
        sleep.high += secondsOf(std::max(0LL, clock.beforeStart + gridEnd - readAfter));
    }
    return sleep;
}

// A worker's own time: from before its first call to after its last, and not before the end of
// its last interval on the grid, to which it sleeps when it is early.
Span runTimeOf(const WorkerPlan& plan, const std::vector<Event>& calls, const PhaseClock& clock) {
    const long long interval = RECORDED_INTERVAL_MS * 1000000LL;
    const long long lastGridEnd =
        plan.gridOffsetNs + static_cast<long long>(plan.intervals.empty() ? 0 : plan.intervals.back().number) * interval;
    const long long end = std::max(calls.back().ns, clock.afterStart + lastGridEnd);
    return {secondsOf(end - calls.front().entered()), secondsOf(clock.afterEnd - clock.afterStart)};
}

uint8_t recordType(const RecordedRun& run, uint64_t record) {
    return static_cast<uint8_t>(run.pair.run.at(recordOffset(run.pair.run, run.header, record)));
}

}  // namespace

std::string shapeProblem(const RecordedRun& run, const SampleEvents& sample, int threads) {
    if (sample.reads.size() != 6) return std::to_string(sample.reads.size()) + " meter readings, not 6";
    const auto workers = runCallsByWorker(sample);
    if (workers.size() != static_cast<size_t>(threads))
        return std::to_string(workers.size()) + " run workers, not " + std::to_string(threads);
    for (size_t w = 0; w < workers.size(); ++w)
        if (workers[w].size() != run.header.operationcount)
            return "run worker " + std::to_string(w) + " made " + std::to_string(workers[w].size()) + " calls";
    return "";
}

SampleFacts factsOf(const RecordedRun& run, const SampleEvents& sample, const ScheduledSample& scheduled) {
    SampleFacts f;
    f.scheduled = scheduled;
    f.records = run.header.recordcount;
    f.operations = run.header.operationcount;
    for (size_t r = 0; r < 6; ++r) f.readings[r] = std::stoull(sample.events[sample.reads[r]].words.at(1));
    const long long loadEntry = firstEntry(sample, sample.reads[2], sample.reads[3]);
    const long long runEntry = firstEntry(sample, sample.reads[4], sample.reads[5]);
    // A phase's time runs from just after its first reading to just after its last; its workers
    // call the store only in between, and the main thread logs nothing else before its next step.
    f.loadTime = {secondsOf(sample.readAt(3) - loadEntry), secondsOf(sample.readAt(4) - sample.readAt(2))};
    f.runTime = {secondsOf(sample.readAt(5) - runEntry), secondsOf(sample.events.back().ns - sample.readAt(4))};

    const int n = scheduled.threads;
    const PhaseClock clock{sample.readAt(4), runEntry, sample.readAt(5)};
    const uint64_t ops = opsPerInterval(scheduled.rate, n);
    const auto workers = runCallsByWorker(sample);
    for (int k = 0; k < n; ++k) {
        const std::vector<Event>& calls = workers[static_cast<size_t>(k)];
        const WorkerPlan plan = planOf(ops, n, k, f.operations);
        const Span sleep = sleepOf(plan, calls, clock), own = runTimeOf(plan, calls, clock);
        f.averageSleepTime.low += sleep.low / n;
        f.averageSleepTime.high += sleep.high / n;
        f.averageRunTime.low += own.low / n;
        f.averageRunTime.high += own.high / n;
        // The timed query lies between the readings around it: after the call before it ended
        // and before the call after it began; its own call lies inside them.
        for (const LoopInterval& i : plan.intervals) {
            if (!i.timed) continue;
            const uint64_t j = i.end - 1;
            const long long next = j + 1 < calls.size() ? calls[j + 1].entered() : clock.afterEnd;
            TimedQueries& of = f.timed[recordType(run, j)];
            of.low.push_back(secondsOf(calls[j].ns - calls[j].entered()));
            of.high.push_back(secondsOf(next - calls[j - 1].ns));
        }
    }
    return f;
}
