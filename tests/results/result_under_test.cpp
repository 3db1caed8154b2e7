// The result writer's test fixtures: a result file read back as cells, and hand-made worker records.
#include "result_under_test.h"

#include <gtest/gtest.h>

#include <sstream>

std::vector<std::string> cellsOf(const std::string& row) {
    // getline yields no empty cell after a final comma, so "a,b," and "a,b" both give two cells;
    // only this check tells them apart. It does not stop the test, and the row is still split.
    EXPECT_TRUE(!row.empty() && row.back() == ',') << row;
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    return cells;
}

// Members are initialised in declaration order, so dir_ exists before the path and the file that
// need it. Without a slash rfind gives npos, and npos + 1 is 0, which keeps the whole name.
ResultUnderTest::ResultUnderTest(const std::string& runTrace)
    : path_(dir_.path() + "/trace:" + runTrace.substr(runTrace.rfind('/') + 1) + "_KV:RECORDING.csv"),
      file_(InitResultFile(runTrace.c_str(), (dir_.path() + "/").c_str())) {}

ResultUnderTest::~ResultUnderTest() {
    close();
}

void ResultUnderTest::close() {
    if (file_ != nullptr) CloseResultFile(file_);
    // Cleared so that the destructor does not close the stream a second time after a test has
    // closed it.
    file_ = nullptr;
}

std::vector<std::string> ResultUnderTest::lines() const {
    std::vector<std::string> rows;
    std::string row;
    std::istringstream in(readFile(path_));
    while (std::getline(in, row)) rows.push_back(row);
    return rows;
}

// The two other vectors are sized from specs_, since the parameter has already been moved from.
// The records hold raw pointers into specs_ and containers_, so neither may be resized or copied
// afterwards.
Workers::Workers(std::vector<WorkerSpec> specs)
    : specs_(std::move(specs)), containers_(specs_.size()), params_(specs_.size()) {
    for (size_t i = 0; i < specs_.size(); ++i) {
        WorkerSpec& spec = specs_[i];
        latensySamples_t& c = containers_[i];
        c = latensySamples_t{};
        const std::pair<uint8_t, std::vector<double>*> arrays[] = {
            {QREAD, &spec.reads}, {QINSERT, &spec.inserts}, {QUPDATE, &spec.updates}};
        for (const auto& [type, values] : arrays) {
            c.samples[type] = values->data();
            // Count and capacity are equal, so each container looks exactly full; an empty list
            // gives a count of 0.
            c.numSamples[type] = c.maxSamples[type] = static_cast<uint32_t>(values->size());
        }
        threadParam_t& p = params_[i];
        p = threadParam_t{};
        p.id = i;
        p.numExecutedQueries = spec.executed;
        p.totalTime = spec.totalTime;
        p.sleepTime = spec.sleepTime;
        p.LatencySamples = &c;
    }
}

std::vector<std::string> dataRow(const results_t& results, const Workers& workers,
                                 const char* runTrace, int durationSeconds) {
    ResultUnderTest file;
    CompileResult(file.stream(), runTrace, &results, workers.tp(), durationSeconds);
    // Read while the stream is still open, so the row must have reached the file by the time
    // CompileResult returns.
    const std::vector<std::string> rows = file.lines();
    EXPECT_EQ(rows.size(), 2u);
    std::vector<std::string> cells = rows.size() == 2 ? cellsOf(rows[1]) : std::vector<std::string>{};
    // A missing or short row is padded to a whole one, so that the checks of its cells fail
    // instead of reading past its end.
    EXPECT_EQ(cells.size(), 60u);
    if (cells.size() < 60) cells.resize(60);
    return cells;
}
