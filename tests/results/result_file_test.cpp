// Creating the result file: its name from the prefix and the run trace, the failures of opening
// it, the limits of its texts, and rows that reach the file as soon as they are written.
#include "result_under_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs a test in a fresh working directory, for the names that are relative to it.
class InFreshDirectory : public testing::Test {
   protected:
    void SetUp() override {
        // The old directory is restored in TearDown, before dir_ is destroyed, so the process does
        // not stand in the folder while it is removed.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

   private:
    TempDir dir_;
    std::filesystem::path previous_;
};

using ResultFileName = InFreshDirectory;
using ResultFileDeathTest = InFreshDirectory;

TEST_F(ResultFileName, IsPrefixTraceComponentAndBackend) {
    struct Case {
        const char* prefix;  // null: no -o
        const char* runTrace;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "traces/wl_RUN.bin", "Results/trace:wl_RUN.bin_KV:RECORDING.csv"},
        {"out", "traces/wl_RUN.bin", "outtrace:wl_RUN.bin_KV:RECORDING.csv"},
        {"out/", "traces/wl_RUN.bin", "out/trace:wl_RUN.bin_KV:RECORDING.csv"},
        {"out/", "a/b/", "out/trace:b_KV:RECORDING.csv"},
        {"out/", "//x//y", "out/trace:y_KV:RECORDING.csv"},
        {"out/", "wl_RUN.bin", "out/trace:wl_RUN.bin_KV:RECORDING.csv"},
        {"", "wl", "trace:wl_KV:RECORDING.csv"},
    };
    std::filesystem::create_directory("Results");
    std::filesystem::create_directory("out");
    for (const Case& c : cases) {
        CloseResultFile(InitResultFile(c.runTrace, c.prefix));
        EXPECT_TRUE(std::filesystem::is_regular_file(c.expected)) << c.expected;
    }
}

TEST_F(ResultFileDeathTest, MissingFolderStopsWithTwoLines) {
    // The fresh directory has no "Results" folder, so even the default prefix fails; the second
    // line names a prefix only when one was given.
    EXPECT_EXIT(InitResultFile("traces/wl_RUN.bin", nullptr), testing::ExitedWithCode(1),
                "^can not open file: No such file or directory\nNo such file or directory\n$");
    EXPECT_EXIT(
        InitResultFile("traces/wl_RUN.bin", "missing/"), testing::ExitedWithCode(1),
        "^can not open file: No such file or directory\nmissing/: No such file or directory\n$");
}

TEST_F(ResultFileName, AnExistingFileIsEmptied) {
    // Longer than the header row, so what is not emptied away shows behind it.
    std::ofstream old("trace:wl_RUN.bin_KV:RECORDING.csv");
    for (int row = 0; row < 1000; ++row) old << "old row,\n";
    old.close();
    CloseResultFile(InitResultFile("wl_RUN.bin", ""));
    const std::string content = readFile("trace:wl_RUN.bin_KV:RECORDING.csv");
    EXPECT_EQ(content.rfind("Interface,", 0), 0u);
    EXPECT_EQ(content.find("old row"), std::string::npos);
}

TEST(ResultFileRows, EachIsInTheFileWhenCompileResultReturns) {
    ResultUnderTest file;
    Workers workers({WorkerSpec{}});
    results_t results{};
    results.currentNumThreads = 1;
    for (size_t rows = 2; rows <= 4; ++rows) {
        CompileResult(file.stream(), "traces/wl_RUN.bin", &results, workers.tp(), 60);
        const std::vector<std::string> lines = file.lines();
        ASSERT_EQ(lines.size(), rows);
        EXPECT_EQ(cellsOf(lines.back()).size(), 60u);
    }
}

// The longest prefix that fits: the folder, then "./" steps that lead nowhere else.
std::string prefixOfLength(const std::string& folder, size_t length) {
    // Each step adds two characters, and a last "/" makes up an odd one. A folder of 10 characters
    // gives 11 with its slash; 122 steps reach 255, and a target of 256 takes the extra "/".
    std::string prefix = folder + "/";
    while (prefix.size() + 2 <= length) prefix += "./";
    if (prefix.size() < length) prefix += "/";
    return prefix;
}

TEST(ResultFileLimits, TextsUpToTheirLimitsAreTaken) {
    TempDir dir;
    const std::string prefix = prefixOfLength(dir.path(), 255);
    ASSERT_EQ(prefix.size(), 255u);
    CloseResultFile(InitResultFile("wl_RUN.bin", prefix.c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("trace:wl_RUN.bin_KV:RECORDING.csv")));

    // The writer only names the workload from these, so they need not name real files.
    std::string path;
    while (path.size() < 1023 - 255) path += "d/";
    const std::string component(255, 'x');
    path += component;
    ASSERT_EQ(path.size(), 1023u);
    results_t results{};
    results.currentNumThreads = 1;
    Workers workers({WorkerSpec{}});
    EXPECT_EQ(dataRow(results, workers, path.c_str())[1], component);
}

TEST(ResultFileLimitsDeathTest, LongerTextsStopAtStartUp) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    // Each text breaks one limit only. This one has 1013 + 11 = 1024 characters but a short last
    // component; the next has a component of 256 in a path of only 263. The folder exists, so a
    // failed open cannot be what stops the program.
    const std::string longPath = std::string(1024 - 11, 'd') + "/wl_RUN.bin";
    const std::string longComponent = "traces/" + std::string(256, 'x');
    const std::string longPrefix = prefixOfLength(dir.path(), 256);
    ASSERT_EQ(longPath.size(), 1024u);
    EXPECT_EXIT(InitResultFile(longPath.c_str(), folder.c_str()), testing::ExitedWithCode(1),
                "^run trace path is longer than 1023 characters\n$");
    EXPECT_EXIT(InitResultFile(longComponent.c_str(), folder.c_str()), testing::ExitedWithCode(1),
                "^last component of the run trace path is longer than 255 characters\n$");
    EXPECT_EXIT(InitResultFile("wl_RUN.bin", longPrefix.c_str()), testing::ExitedWithCode(1),
                "^result file prefix is longer than 255 characters\n$");
}

}  // namespace
