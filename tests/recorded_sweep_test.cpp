// The whole program linked with the recording store and a meter of growing scripted readings:
// every store call and every reading of a sweep, in their order, against the rows it wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <memory>
#include <sstream>

#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"
#include "tracegen_lib.h"

namespace {

struct Event {
    long long ns;                    // monotonic time of the call
    std::string what;                // "init", "insert", "meter", ...
    std::vector<std::string> words;  // what follows
    bool isMeter(const std::string& slot) const { return what == "meter" && words.at(0) == slot; }
    bool isData() const { return what == "insert" || what == "update" || what == "get" || what == "delete"; }
};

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

struct RecordedRun {
    TracePair pair;
    traceConfig_t header;
    std::unique_ptr<TraceFiles> files;
    ProgramResult result;
    std::vector<Event> events;
    ResultFile rows;
};

// The recorded program's compiled-in settings: rates 100000 and 1100000 (the next reaches the
// bound of 20 times the first), three samples each, no idle period.
constexpr int kSamplesPerRate = 3;

std::unique_ptr<RecordedRun> runRecorded(const TraceSpec& spec, const std::vector<std::string>& options,
                                         const std::string& slowSamples = "") {
    auto run = std::make_unique<RecordedRun>();
    run->pair = makeTracePair(spec);
    run->header = traceHeader(spec);
    run->files = std::make_unique<TraceFiles>(run->pair);
    const std::string log = run->files->dir.file("events.log");
    const ScopedEnv logEnv("TARNWELL_EVENT_LOG", log);
    const ScopedEnv keyEnv("TARNWELL_EVENT_LOG_KEY_LENGTH", std::to_string(spec.keyLength));
    const ScopedEnv slowEnv("TARNWELL_RECORDING_SLOW_SAMPLES", slowSamples);
    run->result = runProgram(run->files->argv(TARNWELL_RECORDED_BINARY, options));
    run->events = readEvents(log);
    run->rows = readResultFile(run->files->resultPath("RECORDING"));
    return run;
}

TraceSpec smallSpec() {
    TraceSpec spec;
    spec.recordCount = 20;
    spec.operationCount = 50;  // reads, inserts, updates and deletes
    return spec;
}

// The (type, key) of every counted record of a trace, as the store would be called for it.
std::multiset<std::pair<std::string, std::string>> recordsOf(const std::string& trace, const traceConfig_t& header,
                                                           uint32_t count) {
    static const char* const names[] = {"get", "delete", "insert", "update"};
    std::multiset<std::pair<std::string, std::string>> records;
    for (uint32_t r = 0; r < count; ++r) {
        const uint64_t at = recordOffset(trace, header, r);
        records.insert({names[static_cast<uint8_t>(trace[at])], trace.substr(at + 1, header.keyLength)});
    }
    return records;
}

// One sample's events, from its KVInit to its KVDestroy, and where its six readings stand.
struct SampleEvents {
    std::vector<Event> events;
    std::vector<size_t> reads;  // indices into events
};

std::vector<SampleEvents> samplesOf(const std::vector<Event>& events) {
    std::vector<SampleEvents> samples;
    bool inSample = false;
    for (const Event& e : events) {
        if (e.what == "init") {
            samples.emplace_back();
            inSample = true;
        }
        if (!inSample) continue;
        if (e.isMeter("read")) samples.back().reads.push_back(samples.back().events.size());
        samples.back().events.push_back(e);
        if (e.what == "destroy") inSample = false;
    }
    return samples;
}

std::string seconds(double value) {
    char text[64];
    snprintf(text, sizeof text, "%.21e", value);
    return text;
}

// One sweep of one and then two workers over a trace of every record type, run once for the
// tests below.
class RecordedSweep : public testing::Test {
   protected:
    static void SetUpTestSuite() { run_ = runRecorded(smallSpec(), {"-d", "-1", "-t", "1", "-m", "2"}).release(); }
    static void TearDownTestSuite() { delete run_; }
    void SetUp() override {
        ASSERT_TRUE(run_->result.exited && run_->result.status == 0) << run_->result.err;
        ASSERT_TRUE(run_->rows.complete);
        // Two thread counts, each of two rates of three samples.
        ASSERT_EQ(run_->rows.rows.size(), 1u + 2 * 2 * kSamplesPerRate);
        ASSERT_EQ(samplesOf(run_->events).size(), 2u * 2 * kSamplesPerRate);
    }
    static RecordedRun* run_;
};
RecordedRun* RecordedSweep::run_ = nullptr;

TEST_F(RecordedSweep, EachSampleHasAStoreOfItsOwnThatGetsExactlyItsPhasesRecords) {
    const std::vector<SampleEvents> samples = samplesOf(run_->events);
    const auto loadRecords = recordsOf(run_->pair.load, run_->header, run_->header.recordcount);
    const auto runRecords = recordsOf(run_->pair.run, run_->header, run_->header.operationcount);
    const std::string handle = samples[0].events[0].words.at(0);
    size_t destroys = 0;
    for (const Event& e : run_->events) destroys += e.what == "destroy";
    EXPECT_EQ(destroys, samples.size());
    for (size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s));
        const SampleEvents& sample = samples[s];
        const int n = std::stoi(run_->rows.rows[s + 1][3]);
        EXPECT_EQ(run_->rows.rows[s + 1][0], "RECORDING");  // the backend this program links
        ASSERT_EQ(sample.reads.size(), 6u);  // idle, load and run: a start and an end each
        // The one handle, made before the idle reading and ended once the row is in the file.
        EXPECT_EQ(sample.reads[0], 1u);
        EXPECT_EQ(sample.events[0].words.at(0), handle);
        const Event& last = sample.events.back();
        ASSERT_EQ(last.what, "destroy");
        EXPECT_EQ(last.words, (std::vector<std::string>{handle, "lines", std::to_string(s + 2)}));
        EXPECT_EQ(sample.reads[5], sample.events.size() - 2);

        std::multiset<std::pair<std::string, std::string>> load, runPhase;
        for (size_t i = 0; i < sample.events.size(); ++i) {
            const Event& e = sample.events[i];
            if (!e.isData()) continue;
            EXPECT_EQ(e.words.at(0), handle) << e.what << " at event " << i;
            if (i > sample.reads[2] && i < sample.reads[3]) {
                load.insert({e.what, e.words.at(1)});
            } else if (i > sample.reads[4] && i < sample.reads[5]) {
                runPhase.insert({e.what, e.words.at(1)});
            } else {
                ADD_FAILURE() << e.what << " outside a phase, at event " << i;
            }
        }
        EXPECT_TRUE(load == loadRecords);
        std::multiset<std::pair<std::string, std::string>> perWorker = runRecords, expected;
        for (int t = 0; t < n; ++t) expected.insert(perWorker.begin(), perWorker.end());
        EXPECT_TRUE(runPhase == expected) << runPhase.size() << " run calls, " << expected.size() << " expected";
        EXPECT_EQ(run_->rows.rows[s + 1][10], std::to_string(50 * n));
    }
}

TEST_F(RecordedSweep, EveryPhaseFillsItsOwnCells) {
    const std::vector<SampleEvents> samples = samplesOf(run_->events);
    for (size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s));
        const SampleEvents& sample = samples[s];
        ASSERT_EQ(sample.reads.size(), 6u);
        const std::vector<std::string>& row = run_->rows.rows[s + 1];
        const auto reading = [&](int r) { return std::stoull(sample.events[sample.reads[r]].words.at(1)); };
        const auto at = [&](int r) { return sample.events[sample.reads[r]].ns; };
        const uint64_t idle = reading(1) - reading(0), load = reading(3) - reading(2), run = reading(5) - reading(4);
        const uint32_t records = run_->header.recordcount, executed = std::stoul(row[10]);
        EXPECT_EQ(row[17], std::to_string(idle));
        EXPECT_EQ(row[6], std::to_string(load));
        EXPECT_EQ(row[18], std::to_string(run));
        EXPECT_EQ(row[8], seconds(static_cast<double>(load) / 1e6 / records));
        EXPECT_EQ(row[20], seconds(static_cast<double>(run) / 1e6 / executed));

        // A phase's time starts just after its first reading, before its workers call the store,
        // and ends just after its last reading, before anything the main thread does next.
        const auto firstCallAfter = [&](size_t read) {
            size_t i = sample.reads[read] + 1;
            while (!sample.events.at(i).isData()) ++i;
            return sample.events.at(i).ns;
        };
        const double loadTime = std::stod(row[5]), runTime = std::stod(row[14]);
        const double slack = 1e-9;  // the cells' rounding
        EXPECT_GE(loadTime, (at(3) - firstCallAfter(2)) / 1e9 - slack);
        EXPECT_LE(loadTime, (at(4) - at(2)) / 1e9 + slack);
        EXPECT_GE(runTime, (at(5) - firstCallAfter(4)) / 1e9 - slack);
        EXPECT_LE(runTime, (sample.events.back().ns - at(4)) / 1e9 + slack);
        EXPECT_EQ(row[7], seconds(records / loadTime));
        EXPECT_EQ(row[19], seconds(executed / runTime));
        EXPECT_LE(std::stod(row[15]), runTime);  // no worker runs longer than its phase
    }
}

TEST_F(RecordedSweep, TheMeterIsDescribedThenStartedAndFinishedOnceAfterTheFileIsClosed) {
    const std::vector<Event>& events = run_->events;
    ASSERT_GE(events.size(), 5u);
    const char* const start[] = {"source", "precision", "interval", "init"};
    for (size_t i = 0; i < std::size(start); ++i) EXPECT_TRUE(events[i].isMeter(start[i])) << i;
    EXPECT_EQ(events[4].what, "init");  // the store's first, after the meter has started
    int finishes = 0;
    for (const Event& e : events) finishes += e.isMeter("finish");
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(events.back().isMeter("finish"));
    EXPECT_EQ(events.back().words, (std::vector<std::string>{"finish", "closed"}));
    const std::string& out = run_->result.out;
    EXPECT_LT(out.find("EnergyMon initialize source framework: Growing readings \n"), out.find("loadQueries"));
}

TEST(RecordedRates, OnlyTheLastSampleOfARateDecidesWhetherTheNextRuns) {
    // A slow sample's run worker overruns every interval and so sleeps for none.
    const struct {
        const char* slow;
        std::vector<std::string> configIDs;  // of the rows
    } cases[] = {
        {"2", {"1", "1", "1"}},
        {"0,1", {"1", "1", "1", "2", "2", "2"}},
        {"", {"1", "1", "1", "2", "2", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("slow samples ") + c.slow);
        const auto run = runRecorded(smallSpec(), {"-d", "-1"}, c.slow);
        ASSERT_TRUE(run->result.exited && run->result.status == 0) << run->result.err;
        ASSERT_TRUE(run->rows.complete);
        ASSERT_EQ(run->rows.rows.size(), 1 + c.configIDs.size());
        for (size_t row = 1; row < run->rows.rows.size(); ++row) {
            EXPECT_EQ(run->rows.rows[row][2], c.configIDs[row - 1]) << "row " << row;
            const bool slow = ("," + std::string(c.slow) + ",").find("," + std::to_string(row - 1) + ",") !=
                              std::string::npos;
            // The fixture itself: slow samples sleep for nothing, the others for something.
            EXPECT_EQ(std::stod(run->rows.rows[row][16]) == 0.0, slow) << "row " << row;
        }
    }
}

}  // namespace
