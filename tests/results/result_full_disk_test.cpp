// A result folder on a full file system: a tiny tmpfs in a private mount namespace, so only the
// test's own process sees it. Needs root; skipped with its reason elsewhere.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "result_under_test.h"

namespace {

// Two pages: the header and a few rows fit, a few more do not.
bool mountTinyTmpfs(const std::string& folder) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") == 0;
}

// Empty when a child process can mount the tmpfs, else the reason it cannot.
std::string whyNoTinyTmpfs() {
    if (geteuid() != 0) return "mounting a tmpfs needs root";
    TempDir probe;
    const pid_t child = fork();
    if (child == 0) _exit(mountTinyTmpfs(probe.path()) ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "no private mount namespace with a tmpfs here (unshare or mount failed)";
    return "";
}

class ResultFullDiskDeathTest : public testing::Test {
   protected:
    void SetUp() override {
        const std::string why = whyNoTinyTmpfs();
        if (!why.empty()) GTEST_SKIP() << why;
    }

    FILE* openOnTmpfs() {
        if (!mountTinyTmpfs(dir_.path())) _exit(2);
        return InitResultFile("traces/wl_RUN.bin", (dir_.path() + "/").c_str());
    }
    std::string failure() const {
        return "^can not write result file " + dir_.path() +
               "/trace:wl_RUN.bin_KV:RECORDING.csv: No space left on device\n$";
    }
    TempDir dir_;
};

TEST_F(ResultFullDiskDeathTest, AFailedRowFlushStopsTheProgram) {
    results_t results{};
    results.currentNumThreads = 1;
    Workers workers({{1, 1.0, 0.0, {0.001}, {}, {}}});
    EXPECT_EXIT(
        {
            FILE* file = openOnTmpfs();
            for (int row = 0; row < 1000; ++row)
                CompileResult(file, "traces/wl_RUN.bin", &results, workers.tp(), 60);
            exit(0);
        },
        testing::ExitedWithCode(1), failure());
}

TEST_F(ResultFullDiskDeathTest, AHeaderThatCannotBeWrittenStopsTheStartUp) {
    EXPECT_EXIT(
        {
            if (!mountTinyTmpfs(dir_.path())) _exit(2);
            std::ofstream filler(dir_.file("filler"));
            const std::string page(4096, 'f');
            while (filler << page << std::flush) {
            }
            InitResultFile("traces/wl_RUN.bin", (dir_.path() + "/").c_str());
            exit(0);
        },
        testing::ExitedWithCode(1), failure());
}

}  // namespace
