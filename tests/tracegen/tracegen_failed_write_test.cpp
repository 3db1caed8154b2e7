// The fixture tool when it cannot write its pair: a full disk (a tiny tmpfs in a private mount
// namespace, so only the tool's run sees it) or a folder that is missing. Needs root; skipped
// with its reason elsewhere.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"
#include "tracegen_lib.h"

namespace {

constexpr int kNoNamespace = 2;
constexpr size_t kPage = 4096;

using Listing = std::map<std::string, uint64_t>;  // file name, size

struct Outcome {
    bool namespaceMade = false;
    ProgramResult result;
    std::string listing;  // "name size" lines, by name
};

std::string listingOf(const Listing& files) {
    std::string text;
    for (const auto& [name, size] : files) text += name + " " + std::to_string(size) + "\n";
    return text;
}

Listing filesIn(const std::string& folder) {
    Listing files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename()] = entry.file_size(error);
    return files;
}

// Runs argv in a helper process that first mounts a tmpfs of four pages on folder in a mount
// namespace of its own and fills each file of `before` there with a page. The tmpfs goes with
// the namespace, so how the tool ended and what the folder held then come back through files
// outside it.
Outcome runOnTinyDisk(const std::string& folder, const std::vector<std::string>& argv,
                      const std::vector<std::string>& before) {
    TempDir capture;
    const pid_t helper = fork();
    if (helper == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
            _exit(kNoNamespace);
        bool passed = true;
        for (const std::string& name : before)
            passed = passed && writeFile(folder + "/" + name, std::string(kPage, 'o'));
        const ProgramResult r = runProgram(argv);
        passed = passed && writeFile(capture.file("err"), r.err) &&
                 writeFile(capture.file("ending"),
                           std::to_string(r.exited) + " " + std::to_string(r.status)) &&
                 writeFile(capture.file("listing"), listingOf(filesIn(folder)));
        _exit(passed ? 0 : 1);
    }
    Outcome outcome;
    int status = 0;
    if (helper < 0 || waitpid(helper, &status, 0) != helper || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 1) {
        ADD_FAILURE() << "the helper process failed";
        return outcome;
    }
    outcome.namespaceMade = WEXITSTATUS(status) != kNoNamespace;
    outcome.result.err = readFile(capture.file("err"));
    int exited = 0;
    if (sscanf(readFile(capture.file("ending")).c_str(), "%d %d", &exited,
               &outcome.result.status) == 2)
        outcome.result.exited = exited != 0;
    outcome.listing = readFile(capture.file("listing"));
    return outcome;
}

// A pair is useless half-made: a failure removes the files the tool created and empties those
// it overwrote, but leaves a file it had not reached, and every file that is not the pair's.
TEST(TracegenFailedWrite, LeavesNoTraceOfAHalfWrittenPair) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    const char* const noSpace = "No space left on device";
    const struct {
        const char* name;
        uint32_t records, operations;  // 20 take under a page, 1000 well over four
        std::vector<std::string> before;  // a page each, beside a bystander's
        const char* runName;
        const char* failed;  // the file the message names; null when none fails
        const char* error;
        Listing left;  // beside the bystander's page
    } cases[] = {
        {"the run trace does not fit", 20, 1000, {}, "wl_RUN.bin", "wl_RUN.bin", noSpace, {}},
        {"the load trace does not fit", 1000, 20, {}, "wl_RUN.bin", "wl_LOAD.bin", noSpace, {}},
        {"an overwritten pair whose run trace does not fit", 20, 1000,
         {"wl_LOAD.bin", "wl_RUN.bin"}, "wl_RUN.bin", "wl_RUN.bin", noSpace,
         {{"wl_LOAD.bin", 0}, {"wl_RUN.bin", 0}}},
        {"an overwritten load trace that does not fit", 1000, 20, {"wl_LOAD.bin", "wl_RUN.bin"},
         "wl_RUN.bin", "wl_LOAD.bin", noSpace, {{"wl_LOAD.bin", 0}, {"wl_RUN.bin", kPage}}},
        {"the run trace's folder is missing", 20, 20, {}, "missing/wl_RUN.bin",
         "missing/wl_RUN.bin", "No such file or directory", {}},
        {"a pair that fits", 20, 20, {}, "wl_RUN.bin", nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.file("disk");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        std::vector<std::string> before = c.before;
        before.push_back("bystander");
        const std::vector<std::string> argv = {
            TARNWELL_TRACEGEN_BINARY, "--load", folder + "/wl_LOAD.bin", "--run",
            folder + "/" + c.runName, "--records", std::to_string(c.records), "--operations",
            std::to_string(c.operations)};

        const Outcome outcome = runOnTinyDisk(folder, argv, before);

        if (!outcome.namespaceMade) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
        const ProgramResult& r = outcome.result;
        ASSERT_TRUE(r.exited) << "ended by signal " << r.status << ": " << r.err;
        Listing left = c.left;
        left["bystander"] = kPage;
        if (c.failed) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, folder + "/" + c.failed + ": " + c.error + "\n");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            TraceSpec spec;
            spec.recordCount = c.records;
            spec.operationCount = c.operations;
            const TraceSizes sizes = traceSizes(spec);
            left["wl_LOAD.bin"] = sizes.load;
            left["wl_RUN.bin"] = sizes.run;
        }
        EXPECT_EQ(outcome.listing, listingOf(left));
    }
}

}  // namespace
