// Run trace names end to end: one whose workload cell would hold a comma, a line break or a
// double quote is refused before anything is measured; such characters elsewhere in the path,
// where they never reach a cell, are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

struct Case {
    std::string runTrace;  // path under the case's folder
    std::string workload;  // empty: refused
};

// clang-format off
const Case cases[] = {
    {"a,b_RUN.bin", ""},
    {"a\"b_RUN.bin", ""},
    {"a\nb_RUN.bin", ""},
    {"a\rb_RUN.bin", ""},
    {",_RUN.bin", ""},
    {"wl_RUN.bin", "wl"},
    // The workload name ends at the first character of "_RUN"; the rest is only in the file name.
    {"wl_RUN,x\n\".bin", "wl"},
    {"a,\"b\n/wl_RUN.bin", "wl"},
};
// clang-format on

// Data rows in all result files of folder, whatever their names.
size_t dataRowsIn(const std::string& folder) {
    size_t rows = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("trace:", 0) != 0) continue;
        const size_t all = readResultFile(entry.path().string()).rows.size();
        if (all > 1) rows += all - 1;
    }
    return rows;
}

TEST(WorkloadNames, ThoseThatWouldBreakARowAreRefusedBeforeAnyMeasurement) {
    const TraceSpec spec{.recordCount = 50, .operationCount = 50};
    std::vector<std::unique_ptr<TraceFiles>> files;
    std::vector<ChildRun> runs;
    for (const Case& c : cases) {
        files.push_back(std::make_unique<TraceFiles>(spec));
        const std::filesystem::path run = files.back()->dir.file(c.runTrace);
        std::filesystem::create_directories(run.parent_path());
        std::filesystem::rename(files.back()->run, run);
        std::vector<std::string> argv = files.back()->argv(TARNWELL_SMALL_BINARY, {"-d", "-1"});
        argv[4] = run.string();
        runs.push_back({argv, ""});
    }
    const std::vector<ProgramResult> results = runAll(runs, 20);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ProgramResult& r = results[i];
        const TraceFiles& f = *files[i];
        SCOPED_TRACE(testing::Message() << "run trace " << testing::PrintToString(c.runTrace));
        EXPECT_TRUE(r.exited) << endingOf(r);
        if (c.workload.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("run trace " + f.dir.file(c.runTrace) + ": its workload name "),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.out.find("starting run"), std::string::npos);
            EXPECT_EQ(dataRowsIn(f.dir.path()), 0u);
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string lastComponent = std::filesystem::path(c.runTrace).filename().string();
        const ResultFile file =
            readResultFile(f.dir.file("trace:" + lastComponent + "_KV:DUMMY.csv"));
        EXPECT_TRUE(file.complete);
        EXPECT_EQ(file.rows.size(), 20u);
        for (size_t row = 1; row < file.rows.size(); ++row)
            EXPECT_EQ(file.rows[row].size() > 1 ? file.rows[row][1] : "", c.workload);
    }
}

}  // namespace
