// The cut after a failed write reaches the file that the result stream writes, even when its name
// has meanwhile come to mean another file. Writes fail at a file-size limit, which needs no root.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "result_under_test.h"

namespace {

// Two pages: the header and a few rows fit. Past the limit a write fails with EFBIG instead of
// raising SIGXFSZ.
void limitFileSize() {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit{8192, 8192};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
}

TEST(ResultMovedFileDeathTest, AFailedRowIsCutFromTheStreamsFileNotFromItsName) {
    TempDir dir;
    const std::string name = dir.file("trace:wl_RUN.bin_KV:RECORDING.csv");
    const std::string moved = dir.file("moved.csv");
    const std::string other = "another file under the old name\n";
    results_t results{};
    results.currentNumThreads = 1;
    Workers workers({{1, 1.0, 0.0, {0.001}, {}, {}}});
    EXPECT_EXIT(
        {
            limitFileSize();
            FILE* file = InitResultFile("traces/wl_RUN.bin", (dir.path() + "/").c_str());
            if (rename(name.c_str(), moved.c_str()) != 0) _exit(3);
            if (!(std::ofstream(name) << other)) _exit(4);
            for (int row = 0; row < 1000; ++row)
                CompileResult(file, "traces/wl_RUN.bin", &results, workers.tp(), 60);
            exit(0);
        },
        testing::ExitedWithCode(1), "^can not write result file " + name + ": File too large\n$");

    EXPECT_EQ(readFile(name), other);
    const std::string kept = readFile(moved);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    std::istringstream rows(kept);
    std::string row;
    size_t count = 0;
    for (; std::getline(rows, row); ++count) EXPECT_EQ(cellsOf(row).size(), 60u) << count;
    EXPECT_GE(count, 2u);  // the header and at least one whole data row
}

}  // namespace
