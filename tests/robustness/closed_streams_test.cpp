// The whole program started with standard output or standard error closed, as a shell's ">&-"
// leaves them: its progress and error text must never reach the result file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"

namespace {

TEST(ClosedStreams, NoProgressOrErrorTextReachesTheResultFile) {
    struct Case {
        const char* name;
        int closedStream;
        Variant variant;
        int status;
        size_t rows;  // the header row included
    };
    const Case cases[] = {
        {"standard output closed, whole sweep", STDOUT_FILENO, Variant::none, 0, 20},
        // The error message comes after the result file has been opened.
        {"standard error closed, record of unknown type", STDERR_FILENO, Variant::badType, 1, 1},
    };
    const TraceSpec spec{.recordCount = 50, .operationCount = 50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TraceFiles files(spec, c.variant);
        const ProgramResult r =
            ChildProcess(files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}), "", {.closedStream = c.closedStream}).wait();
        EXPECT_TRUE(r.exited) << "signal " << r.status;
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string content = readFile(files.resultPath());
        EXPECT_EQ(content.rfind("Interface,Workload,", 0), 0u) << content.substr(0, 80);
        const ResultFile file = readResultFile(files.resultPath());
        EXPECT_TRUE(file.complete);
        EXPECT_EQ(file.rows.size(), c.rows);
    }
}

}  // namespace
