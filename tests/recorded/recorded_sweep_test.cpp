// The whole program linked with the recording store and a meter of growing scripted readings:
// every store call and every reading of a sweep over one to three workers, in their order, against
// the rows it wrote, cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "latency_statistics.h"
#include "recorded_run.h"
#include "sample_facts.h"
#include "sweep_schedule.h"

namespace {

constexpr int kMinThreads = 1, kMaxThreads = 3;
// The last sample of the second rate at one thread, of the first rate at two and of the second
// at three: each thread count ends on a sample that saturates, and the next must start afresh.
const std::set<size_t> kSlowSamples = {5, 8, 14};

// Fifty run records of every type, a cycle of five that the timed queries at every rate and
// thread count run through; its header's proportions are those of the cycle.
TraceSpec latencySpec() {
    TraceSpec spec;
    spec.recordCount = 20;
    spec.operationCount = 50;
    spec.runTypes = {QREAD, QINSERT, QREAD, QUPDATE, QDELETE};
    spec.readProportion = 0.4f;
    spec.insertProportion = 0.2f;
    spec.updateProportion = 0.2f;
    return spec;
}

std::string seconds(double value) {
    char text[64];
    snprintf(text, sizeof text, "%.21e", value);
    return text;
}

// What one cell must hold: its text exactly, or else a number within bounds.
struct Expected {
    std::string text;
    Span bounds;
};
Expected exact(const std::string& text) { return {text, {}}; }
Expected exact(uint64_t number) { return {std::to_string(number), {}}; }
Expected within(double low, double high) { return {"", {low, high}}; }

using Row = std::vector<std::string>;
struct Cell {
    std::string header;
    std::function<Expected(const SampleFacts&, const Row&)> expected;
};

double number(const Row& row, int cell) { return std::stod(row.at(static_cast<size_t>(cell - 1))); }
int threads(const SampleFacts& f) { return f.scheduled.threads; }
uint32_t executed(const SampleFacts& f) { return f.operations * static_cast<uint32_t>(threads(f)); }

// Cells 22 to 60: for reads, inserts and updates, the pooled count of the timed queries of that
// type that the pacing rules give, and the statistics of their latencies, which lie between the
// statistics of the bounds that the calls around each timed query put on it.
void addLatencyCells(std::vector<Cell>& cells, uint8_t type, const std::string& name) {
    const std::string headers[] = {"samples taken", "mean",   "median", "10.0th", "20.0th", "30.0th", "40.0th",
                                   "50.0th",        "60.0th", "70.0th", "80.0th", "90.0th", "100.0th"};
    const auto statistic = [type](int which) {
        return [type, which](const SampleFacts& f, const Row&) {
            const TimedQueries& timed = f.timed[type];
            if (timed.low.empty()) return exact("-1");
            const LatencyStatistics low = statisticsOf(timed.low), high = statisticsOf(timed.high);
            const auto pick = [which](const LatencyStatistics& s) {
                return which == 0 ? s.mean : which == 1 ? s.median : s.quantiles[static_cast<size_t>(which - 2)];
            };
            return within(pick(low), pick(high));
        };
    };
    cells.push_back({name + " latency " + headers[0], [type](const SampleFacts& f, const Row&) {
                         const size_t count = f.timed[type].low.size();
                         return count == 0 ? exact("-1") : exact(count);
                     }});
    for (int which = 0; which < 12; ++which) cells.push_back({name + " latency " + headers[which + 1], statistic(which)});
}

// Every cell of a data row, with where its value comes from.
std::vector<Cell> cellTable() {
    std::vector<Cell> cells = {
        // 1: the backend the program links.
        {"Interface", [](const SampleFacts&, const Row&) { return exact("RECORDING"); }},
        // 2: the run trace wl_RUN.bin up to the first character of "_RUN".
        {"Workload", [](const SampleFacts&, const Row&) { return exact("wl"); }},
        // 3, 4: the schedule of the command line and the compiled-in settings.
        {"ConfigID", [](const SampleFacts& f, const Row&) { return exact(f.scheduled.configID); }},
        {"Number of threads", [](const SampleFacts& f, const Row&) { return exact(threads(f)); }},
        // 5 to 9: the load trace, the meter's readings around the load phase, and the bounds that
        // the phase's first store call and the next reading put on its time.
        {"Preloaded records", [](const SampleFacts& f, const Row&) { return exact(f.records); }},
        {"Preload time used",
         [](const SampleFacts& f, const Row&) { return within(f.loadTime.low, f.loadTime.high); }},
        {"Preload energy used UJ", [](const SampleFacts& f, const Row&) { return exact(f.energy(2)); }},
        {"Preload Operation per seconds",
         [](const SampleFacts& f, const Row& row) { return exact(seconds(f.records / number(row, 6))); }},
        {"Preload Joule per operation",
         [](const SampleFacts& f, const Row&) {
             return exact(seconds(static_cast<double>(f.energy(2)) / 1e6 / f.records));
         }},
        // 10, 11: the run trace, replayed whole by every worker.
        {"Number of operations in trace", [](const SampleFacts& f, const Row&) { return exact(executed(f)); }},
        {"Number executed of Operations", [](const SampleFacts& f, const Row&) { return exact(executed(f)); }},
        // 12, 13: the schedule's rate, shared among the workers and summed again, and its whole
        // per-worker share times the workers.
        {"Target input Rate",
         [](const SampleFacts& f, const Row&) {
             double sum = 0;
             for (int t = 0; t < threads(f); ++t) sum += static_cast<double>(f.scheduled.rate) / threads(f);
             return exact(seconds(sum));
         }},
        {"Target input Rate adjusted",
         [](const SampleFacts& f, const Row&) {
             return exact(f.scheduled.rate / static_cast<uint32_t>(threads(f)) * static_cast<uint32_t>(threads(f)));
         }},
        // 14: -d -1, as 32 unsigned bits.
        {"Target runtime", [](const SampleFacts&, const Row&) { return exact("4294967295"); }},
        // 15 to 17: the bounds that the run phase's readings and calls put on its time, and on
        // each worker's own time and planned sleeps on its grid.
        {"Total runtime", [](const SampleFacts& f, const Row&) { return within(f.runTime.low, f.runTime.high); }},
        {"Average runtime per thread",
         [](const SampleFacts& f, const Row&) { return within(f.averageRunTime.low, f.averageRunTime.high); }},
        {"Average sleep time per thread",
         [](const SampleFacts& f, const Row&) { return within(f.averageSleepTime.low, f.averageSleepTime.high); }},
        // 18 to 21: the readings around the idle period and the run phase.
        {"Idle energy UJ", [](const SampleFacts& f, const Row&) { return exact(f.energy(0)); }},
        {"Run energy UJ", [](const SampleFacts& f, const Row&) { return exact(f.energy(4)); }},
        {"Operation per second",
         [](const SampleFacts& f, const Row& row) { return exact(seconds(executed(f) / number(row, 15))); }},
        {"Joule per operation",
         [](const SampleFacts& f, const Row&) {
             return exact(seconds(static_cast<double>(f.energy(4)) / 1e6 / executed(f)));
         }},
    };
    addLatencyCells(cells, QREAD, "read");
    addLatencyCells(cells, QINSERT, "insert");
    addLatencyCells(cells, QUPDATE, "update");
    return cells;
}

void expectCell(const std::string& cell, const Expected& expected) {
    if (!expected.text.empty()) {
        EXPECT_EQ(cell, expected.text);
        return;
    }
    const double slack = 1e-9;  // a nanosecond, the resolution of every reading
    char* end = nullptr;
    const double value = strtod(cell.c_str(), &end);
    ASSERT_TRUE(!cell.empty() && *end == '\0') << "not a number: \"" << cell << "\"";
    EXPECT_GE(value, expected.bounds.low - slack);
    EXPECT_LE(value, expected.bounds.high + slack);
}

// The (type, key) of every counted record of a trace, as the store would be called for it.
using Records = std::multiset<std::pair<std::string, std::string>>;
const char* const storeCallOf[] = {"get", "delete", "insert", "update"};

Records recordsOf(const std::string& trace, const traceConfig_t& header, uint32_t count) {
    Records records;
    for (uint32_t r = 0; r < count; ++r) {
        const uint64_t at = recordOffset(trace, header, r);
        records.insert({storeCallOf[static_cast<uint8_t>(trace[at])], trace.substr(at + 1, header.keyLength)});
    }
    return records;
}

// What one multiset holds that the other does not, as "+type key" and "-type key".
std::string differenceOf(const Records& got, const Records& expected) {
    std::string text;
    Records extra, missing;
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::inserter(extra, extra.end()));
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                        std::inserter(missing, missing.end()));
    for (const auto& [type, key] : extra) text += " +" + type + " " + key;
    for (const auto& [type, key] : missing) text += " -" + type + " " + key;
    return text;
}

// One sweep of one to three workers, run once for the tests below.
class RecordedSweep : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        schedule_ = new std::vector<ScheduledSample>(sweepSchedule(kMinThreads, kMaxThreads, kSlowSamples));
        try {
            run_ = runRecorded(latencySpec(),
                               {"-d", "-1", "-t", std::to_string(kMinThreads), "-m", std::to_string(kMaxThreads)},
                               kSlowSamples)
                       .release();
        } catch (const std::exception& e) {
            setUpError_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete run_;
        delete schedule_;
        run_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(run_, nullptr) << "the recorded sweep did not run: " << setUpError_;
        ASSERT_TRUE(run_->result.exited && run_->result.status == 0) << run_->result.err;
        ASSERT_TRUE(run_->rows.complete);
        ASSERT_EQ(run_->rows.rows.size(), 1 + schedule_->size());
        ASSERT_EQ(run_->log.samples.size(), schedule_->size());
    }
    static const std::vector<ScheduledSample>& schedule() { return *schedule_; }
    static RecordedRun* run_;
    static std::vector<ScheduledSample>* schedule_;
    static std::string setUpError_;
};
RecordedRun* RecordedSweep::run_ = nullptr;
std::vector<ScheduledSample>* RecordedSweep::schedule_ = nullptr;
std::string RecordedSweep::setUpError_;

TEST_F(RecordedSweep, TheThreadCountsAndRatesRunAsTheCommandLineAndTheSettingsSay) {
    // Fifteen samples: the counts end on a saturating sample, and each starts at the first rate.
    ASSERT_EQ(schedule().size(), 15u);
    std::string expected;
    int configID = 0;
    for (const ScheduledSample& s : schedule()) {
        if (s.configID == configID) continue;
        configID = s.configID;
        expected += "starting run with " + std::to_string(s.threads) + " threads at inputRate " +
                    std::to_string(s.rate) + " per secound repeating with " +
                    std::to_string(RECORDED_SAMPLES_PER_CONFIG) + " samples\n";
    }
    std::string printed;
    std::istringstream out(run_->result.out);
    for (std::string line; std::getline(out, line);)
        if (line.rfind("starting run", 0) == 0) printed += line + "\n";
    EXPECT_EQ(printed, expected);
    for (size_t s = 0; s < schedule().size(); ++s) {
        // The fixture itself: slow samples sleep for nothing, the others for something.
        EXPECT_EQ(number(run_->rows.rows[s + 1], 17) == 0.0, schedule()[s].slow) << "sample " << s;
    }
}

TEST_F(RecordedSweep, EachSampleLineTellsTheSleepOfAllItsWorkersAndTheRunTime) {
    // "lastSleepTime %f time%f\tsample %d done": the summed sleep that decides whether the next
    // rate runs, n times the row's average, and the row's run time, to the six printed decimals.
    std::vector<std::string> lines;
    std::istringstream out(run_->result.out);
    for (std::string line; std::getline(out, line);)
        if (line.rfind("lastSleepTime ", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), schedule().size());
    for (size_t s = 0; s < lines.size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s) + ": " + lines[s]);
        double sleep = -1, time = -1;
        int sample = -1;
        ASSERT_EQ(sscanf(lines[s].c_str(), "lastSleepTime %lf time%lf\tsample %d done", &sleep, &time, &sample), 3);
        const Row& row = run_->rows.rows[s + 1];
        EXPECT_NEAR(sleep, schedule()[s].threads * number(row, 17), 1e-6);
        EXPECT_NEAR(time, number(row, 15), 1e-6);
        EXPECT_EQ(sample, static_cast<int>(s % RECORDED_SAMPLES_PER_CONFIG));
    }
}

TEST_F(RecordedSweep, EveryCellOfEveryRowHoldsWhatTheTraceTheLogAndThePacingRulesGive) {
    const std::vector<Cell> cells = cellTable();
    ASSERT_EQ(cells.size(), 60u);
    const Row& header = run_->rows.rows[0];
    for (size_t c = 0; c < cells.size(); ++c) EXPECT_EQ(header[c], cells[c].header) << "cell " << c + 1;
    for (size_t s = 0; s < schedule().size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s));
        const SampleEvents& sample = run_->log.samples[s];
        const std::string problem = shapeProblem(*run_, sample, schedule()[s].threads);
        ASSERT_EQ(problem, "");
        const SampleFacts facts = factsOf(*run_, sample, schedule()[s]);
        const Row& row = run_->rows.rows[s + 1];
        for (size_t c = 0; c < cells.size(); ++c) {
            SCOPED_TRACE("cell " + std::to_string(c + 1) + " " + cells[c].header);
            expectCell(row[c], cells[c].expected(facts, row));
        }
    }
}

TEST_F(RecordedSweep, TheLatencyCellsSeeSamplesOfEveryTypeAtEveryThreadCount) {
    // The fixture itself: the table's latency cells meet real samples, not only "-1".
    std::map<int, std::set<uint8_t>> sampledTypes;
    for (size_t s = 0; s < schedule().size(); ++s) {
        const SampleEvents& sample = run_->log.samples[s];
        ASSERT_EQ(shapeProblem(*run_, sample, schedule()[s].threads), "") << "sample " << s;
        const SampleFacts facts = factsOf(*run_, sample, schedule()[s]);
        for (const uint8_t type : {QREAD, QINSERT, QUPDATE}) {
            if (!facts.timed[type].low.empty()) sampledTypes[schedule()[s].threads].insert(type);
        }
    }
    for (int n = kMinThreads; n <= kMaxThreads; ++n) EXPECT_EQ(sampledTypes[n].size(), 3u) << n << " threads";
}

TEST_F(RecordedSweep, EachSampleHasAStoreOfItsOwnThatGetsExactlyItsPhasesRecords) {
    const std::vector<SampleEvents>& samples = run_->log.samples;
    const Records loadRecords = recordsOf(run_->pair.load, run_->header, run_->header.recordcount);
    const std::string handle = samples[0].events[0].words.at(0);
    for (size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s));
        const SampleEvents& sample = samples[s];
        ASSERT_EQ(sample.reads.size(), 6u);  // idle, load and run: a start and an end each
        // The one handle, made before the idle reading and ended once the row is in the file.
        EXPECT_EQ(sample.reads[0], 1u);
        EXPECT_EQ(sample.events[0].words.at(0), handle);
        const Event& last = sample.events.back();
        ASSERT_EQ(last.what, "destroy");
        EXPECT_EQ(last.words, (std::vector<std::string>{handle, "lines", std::to_string(s + 2)}));
        EXPECT_EQ(sample.reads[5], sample.events.size() - 2);

        Records load;
        for (size_t i = 1; i + 1 < sample.events.size(); ++i) {
            const Event& e = sample.events[i];
            if (e.isMeter("read")) continue;
            if (!e.isData()) {
                ADD_FAILURE() << e.what << " inside a sample, at event " << i;
                continue;
            }
            EXPECT_EQ(e.words.at(0), handle) << e.what << " at event " << i;
            if (i > sample.reads[2] && i < sample.reads[3]) {
                load.insert({e.what, e.words.at(1)});
            } else if (i < sample.reads[4] || i > sample.reads[5]) {
                ADD_FAILURE() << e.what << " outside a phase, at event " << i;
            }
        }
        EXPECT_EQ(load.size(), loadRecords.size());
        EXPECT_EQ(differenceOf(load, loadRecords), "");
        // Every run worker replays the whole run trace from its first record, in order.
        const auto workers = runCallsByWorker(sample);
        EXPECT_EQ(workers.size(), static_cast<size_t>(schedule()[s].threads));
        for (size_t w = 0; w < workers.size(); ++w) {
            ASSERT_EQ(workers[w].size(), run_->header.operationcount) << "worker " << w;
            for (uint32_t r = 0; r < run_->header.operationcount; ++r) {
                const uint64_t at = recordOffset(run_->pair.run, run_->header, r);
                const Event& call = workers[w][r];
                EXPECT_EQ(call.what, storeCallOf[static_cast<uint8_t>(run_->pair.run[at])]) << "worker " << w << " record " << r;
                EXPECT_EQ(call.words.at(1), run_->pair.run.substr(at + 1, run_->header.keyLength))
                    << "worker " << w << " record " << r;
            }
        }
    }
}

TEST_F(RecordedSweep, OutsideTheSamplesTheMeterIsOnlyDescribedStartedAndFinished) {
    const RecordedLog& log = run_->log;
    const char* const start[] = {"source", "precision", "interval", "init"};
    ASSERT_EQ(log.beforeSamples.size(), std::size(start));
    for (size_t i = 0; i < std::size(start); ++i) EXPECT_TRUE(log.beforeSamples[i].isMeter(start[i])) << i;
    for (const Event& e : log.betweenSamples) ADD_FAILURE() << e.what << " between two samples, at " << e.ns;
    // Finished once, after the result file is closed.
    ASSERT_EQ(log.afterSamples.size(), 1u);
    EXPECT_EQ(log.afterSamples[0].what, "meter");
    EXPECT_EQ(log.afterSamples[0].words, (std::vector<std::string>{"finish", "closed"}));
    const std::string& out = run_->result.out;
    const size_t described = out.find("EnergyMon initialize source framework: Growing readings \n");
    const size_t loaded = out.find("loadQueries");
    ASSERT_NE(described, std::string::npos) << out;
    ASSERT_NE(loaded, std::string::npos) << out;
    EXPECT_LT(described, loaded);
}

}  // namespace
