// Refusals that the command line alone decides come before the traces are loaded, which takes
// minutes for large ones: a load trace that does not exist shows they come first.
#include <gtest/gtest.h>

#include "child_runs.h"
#include "temp_dir.h"

namespace {

struct Case {
    std::string runTrace;  // "{dir}": the case's folder
    std::string prefix;
    std::string message;
};

const std::string cellRefusal =
    " holds a comma, line break or double quote, which a result cell can not hold";

// clang-format off
const Case cases[] = {
    {"{dir}/a,b_RUN.bin", "{dir}/",
     "run trace {dir}/a,b_RUN.bin: its workload name \"a,b\"" + cellRefusal},
    {"{dir}/wl_RUN.bin", std::string(256, 'p'), "result file prefix is longer than 255 characters"},
    {"{dir}/" + std::string(256, 'c'), "{dir}/",
     "last component of the run trace path is longer than 255 characters"},
    {std::string(1020, '/') + "wl_RUN.bin", "{dir}/", "run trace path is longer than 1023 characters"},
};
// clang-format on

std::string inDir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

TEST(CommandLineRefusals, ComeBeforeTheTracesAreLoaded) {
    const TempDir dir;
    std::vector<ChildRun> runs;
    for (const Case& c : cases)
        runs.push_back({{TARNWELL_SMALL_BINARY, "-l", dir.file("missing_LOAD.bin"), "-r",
                         inDir(c.runTrace, dir.path()), "-o", inDir(c.prefix, dir.path())},
                        ""});
    const std::vector<ProgramResult> results = runAll(runs, 20);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const ProgramResult& r = results[i];
        SCOPED_TRACE(cases[i].message);
        ASSERT_TRUE(r.exited) << endingOf(r);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(messageLines(r.err),
                  std::vector<std::string>{inDir(cases[i].message, dir.path())})
            << r.err;
    }
}

}  // namespace
