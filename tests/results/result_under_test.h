// Fixtures of the result writer's tests: a result file in a fresh folder read back as rows and
// cells, and the worker records of one sample built from plain values.
#ifndef TARNWELL_RESULT_UNDER_TEST_H
#define TARNWELL_RESULT_UNDER_TEST_H

#include <cstdio>
#include <string>
#include <vector>

#include "results.h"
#include "temp_dir.h"

// The cells of one row, each without its comma; a row that does not end with a comma fails.
std::vector<std::string> cellsOf(const std::string& row);

// A result file made by InitResultFile under a fresh folder, closed at the end unless the test
// closed it.
class ResultUnderTest {
   public:
    explicit ResultUnderTest(const std::string& runTrace = "traces/wl_RUN.bin");
    ~ResultUnderTest();
    ResultUnderTest(const ResultUnderTest&) = delete;
    ResultUnderTest& operator=(const ResultUnderTest&) = delete;

    FILE* stream() const { return file_; }
    const std::string& path() const { return path_; }
    void close();
    // The rows as the file holds them now, without their "\n".
    std::vector<std::string> lines() const;

   private:
    TempDir dir_;
    std::string path_;
    FILE* file_;
};

// What one worker leaves for the row writer.
struct WorkerSpec {
    uint64_t executed = 0;
    double totalTime = 0.0;
    double sleepTime = 0.0;
    std::vector<double> reads, inserts, updates;  // stored latency samples, seconds
};

// The thread-parameter records and sample containers of a sample's workers.
class Workers {
   public:
    explicit Workers(std::vector<WorkerSpec> specs);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    const threadParam_t* tp() const { return params_.data(); }
    const latensySamples_t& container(size_t worker) const { return containers_[worker]; }

   private:
    std::vector<WorkerSpec> specs_;
    std::vector<latensySamples_t> containers_;
    std::vector<threadParam_t> params_;
};

// The cells of the data row that CompileResult writes for one sample.
std::vector<std::string> dataRow(const results_t& results, const Workers& workers,
                                 const char* runTrace = "traces/wl_RUN.bin",
                                 int durationSeconds = 60);

#endif
