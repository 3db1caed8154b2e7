// The whole program with its result folder on a file system that fills up, or that can not be
// written at all: a tmpfs in a private mount namespace, so only the run under test sees it.
// Needs root; skipped with its reason elsewhere.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

constexpr int noNamespace = 2;

// Runs argv in a helper process that first mounts a tmpfs (flags, options) on folder in a
// mount namespace of its own, and fills it when filled is set. The tmpfs goes with the namespace, so the helper copies the
// result file out to keptFile before it ends. Outcomes are passed back through files, being
// the only thing the two namespaces share.
class OwnTmpfsRun {
   public:
    OwnTmpfsRun(const TraceFiles& files, unsigned long flags, const char* options, bool filled)
        : folder_(files.dir.file("out")), kept_(files.dir.file("kept.csv")) {
        if (mkdir(folder_.c_str(), 0700) != 0) throw std::runtime_error("mkdir " + folder_);
        const std::vector<std::string> argv =
            files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1", "-o", folder_ + "/"});
        const pid_t helper = fork();
        if (helper == 0) {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder_.c_str(), "tmpfs", flags, options) != 0)
                _exit(noNamespace);
            if (filled) fill();
            const ProgramResult r = runBounded({argv, ""}, 60);
            struct stat status;
            const bool made = stat(resultPath().c_str(), &status) == 0;
            const bool passed = writeFile(capture_.file("out"), r.out) &&
                                writeFile(capture_.file("err"), r.err) &&
                                writeFile(capture_.file("ending"), std::to_string(r.exited) + " " +
                                                                       std::to_string(r.status)) &&
                                (!made || writeFile(kept_, readFile(resultPath())));
            _exit(passed ? 0 : 1);
        }
        int status = 0;
        if (helper < 0 || waitpid(helper, &status, 0) != helper || !WIFEXITED(status))
            throw std::runtime_error("the helper process failed");
        namespaceMade_ = WEXITSTATUS(status) != noNamespace;
        if (namespaceMade_ && WEXITSTATUS(status) != 0)
            throw std::runtime_error("the helper could not pass the outcome back");
        result_.out = readFile(capture_.file("out"));
        result_.err = readFile(capture_.file("err"));
        int exited = 0;
        sscanf(readFile(capture_.file("ending")).c_str(), "%d %d", &exited, &result_.status);
        result_.exited = exited != 0;
    }

    bool namespaceMade() const { return namespaceMade_; }
    const ProgramResult& result() const { return result_; }
    std::string resultPath() const { return folder_ + "/trace:wl_RUN.bin_KV:DUMMY.csv"; }
    // The result file as it was when the program ended, empty when it made none.
    const std::string& keptFile() const { return kept_; }

   private:
    // Pages until none is left; files without pages can still be made.
    void fill() const {
        std::ofstream filler(folder_ + "/filler");
        const std::string page(4096, 'f');
        while (filler << page << std::flush) {
        }
    }
    TempDir capture_;
    std::string folder_, kept_;
    bool namespaceMade_ = false;
    ProgramResult result_;
};

class ResultFolderFaults : public testing::Test {
   protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        TraceSpec spec;
        spec.recordCount = 50;
        spec.operationCount = 50;
        files_ = std::make_unique<TraceFiles>(spec);
    }
    // Runs the sweep with its result folder on a tmpfs; skips when no namespace can be made.
    std::unique_ptr<OwnTmpfsRun> run(unsigned long flags, const char* options,
                                     bool filled = false) {
        auto run = std::make_unique<OwnTmpfsRun>(*files_, flags, options, filled);
        if (!run->namespaceMade()) return nullptr;
        return run;
    }
    std::unique_ptr<TraceFiles> files_;
};

// A run that met a full disk: status 1 and one line that names the file and the cause.
void expectStoppedByFullDisk(const OwnTmpfsRun& run) {
    const ProgramResult& r = run.result();
    ASSERT_TRUE(r.exited) << endingOf(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(messageLines(r.err),
              std::vector<std::string>{"can not write result file " + run.resultPath() +
                                       ": No space left on device"})
        << r.err;
}

TEST_F(ResultFolderFaults, AFullDiskStopsTheSweepAndKeepsTheRowsWrittenBefore) {
    // Two pages: the header row and a few data rows fit, the nineteen of the sweep do not.
    const auto run = this->run(0, "size=8k");
    if (!run) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    expectStoppedByFullDisk(*run);
    const ResultFile file = readResultFile(run->keptFile());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u);
    EXPECT_LT(file.rows.size(), 20u);
    EXPECT_EQ(file.rows[0][0], "Interface");
    for (size_t row = 1; row < file.rows.size(); ++row)
        EXPECT_EQ(file.rows[row][2], std::to_string(row));  // configID: no row lost or doubled
}

TEST_F(ResultFolderFaults, AHeaderRowThatCannotBeWrittenStopsTheStartUp) {
    const auto run = this->run(0, "size=8k", true);
    if (!run) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    expectStoppedByFullDisk(*run);
    EXPECT_EQ(run->result().out.find("starting run"), std::string::npos) << run->result().out;
    EXPECT_EQ(readFile(run->keptFile()), "");
}

TEST_F(ResultFolderFaults, AnUnwritableFolderStopsTheStartUp) {
    // Root may write wherever permissions forbid it, but not on a read-only mount.
    const auto run = this->run(MS_RDONLY, "size=8k");
    if (!run) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    const ProgramResult& r = run->result();
    ASSERT_TRUE(r.exited) << endingOf(r);
    EXPECT_EQ(r.status, 1);
    const std::string prefix = run->resultPath().substr(0, run->resultPath().rfind('/') + 1);
    EXPECT_EQ(messageLines(r.err),
              (std::vector<std::string>{"can not open file: Read-only file system",
                                        prefix + ": Read-only file system"}))
        << r.err;
    EXPECT_NE(r.out.find("Recordcount:50\tOperationcount:50\n"), std::string::npos);
    EXPECT_EQ(r.out.find("starting run"), std::string::npos);
    EXPECT_EQ(readFile(run->keptFile()), "");
}

}  // namespace
