// The fixture tool as scripts run it: the files it writes, the proportions it takes, and how it
// ends when memory is short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"
#include "tracegen_lib.h"

namespace {

std::string proportion(float p) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", static_cast<double>(p));  // enough digits to read back p
    return text;
}

// The tool's command line that asks for spec's pair.
std::vector<std::string> toolArgv(const TraceSpec& spec, const std::string& load,
                                  const std::string& run) {
    return {TARNWELL_TRACEGEN_BINARY,
            "--load", load,
            "--run", run,
            "--key-length", std::to_string(spec.keyLength),
            "--value-length", std::to_string(spec.fieldLength),
            "--records", std::to_string(spec.recordCount),
            "--operations", std::to_string(spec.operationCount),
            "--read", proportion(spec.readProportion),
            "--insert", proportion(spec.insertProportion),
            "--update", proportion(spec.updateProportion),
            "--distribution", std::to_string(spec.requestDistribution),
            "--seed", std::to_string(spec.seed)};
}

TEST(TracegenTool, WritesThePairTheLibraryBuilds) {
    TraceSpec spec;
    spec.keyLength = 23;
    spec.recordCount = 20000;
    spec.operationCount = 20000;
    spec.readProportion = 0.45f;
    spec.insertProportion = 0.2f;
    spec.updateProportion = 0.3f;
    spec.seed = 5;
    const TracePair pair = makeTracePair(spec);
    TempDir dir;
    const std::string load = dir.file("wl_LOAD.bin"), run = dir.file("wl_RUN.bin");

    const ProgramResult r = runProgram(toolArgv(spec, load, run));

    ASSERT_TRUE(r.exited && r.status == 0) << r.status << ": " << r.err;
    const std::string loadBytes = readFile(load), runBytes = readFile(run);
    ASSERT_EQ(loadBytes.size(), pair.load.size());
    ASSERT_EQ(runBytes.size(), pair.run.size());
    EXPECT_TRUE(loadBytes == pair.load) << "the load trace's bytes differ";
    EXPECT_TRUE(runBytes == pair.run) << "the run trace's bytes differ";
}

// The shares of each record type in a run trace, indexed by type byte; empty when the body does
// not hold the records its header counts.
std::vector<double> typeShares(const std::string& run) {
    traceConfig_t header;
    if (run.size() < sizeof header) return {};
    memcpy(&header, run.data(), sizeof header);
    std::array<uint64_t, 4> counts{};
    uint64_t offset = sizeof header;
    for (uint64_t r = 0; r < header.operationcount; ++r) {
        if (offset >= run.size()) return {};
        const auto type = static_cast<uint8_t>(run[offset]);
        if (type >= counts.size()) return {};
        ++counts[type];
        offset += 1 + header.keyLength + (type == QINSERT || type == QUPDATE ? header.fieldlength : 0);
    }
    std::vector<double> shares;
    for (const uint64_t count : counts)
        shares.push_back(static_cast<double>(count) / header.operationcount);
    return shares;
}

// The header's three proportions are those the body holds, on average: those not given are 0
// once any is given, deletes take the rest, and shares that sum past 1 are refused, decimal
// rounding aside.
TEST(TracegenTool, TheHeaderStatesTheProportionsTheBodyHolds) {
    const struct {
        std::vector<std::string> given;
        float read, insert, update;  // in the header, when the tool takes them
        const char* refusedSum;      // as the message prints it; null when taken
    } cases[] = {
        {{}, 0.5f, 0.25f, 0.2f, nullptr},
        {{"--read", "0.5", "--update", "0.5"}, 0.5f, 0.0f, 0.5f, nullptr},
        {{"--read", "0.1", "--insert", "0.2", "--update", "0.7"}, 0.1f, 0.2f, 0.7f, nullptr},
        // 1.0000000000000002 in double arithmetic
        {{"--read", "0.33", "--insert", "0.56", "--update", "0.11"}, 0.33f, 0.56f, 0.11f, nullptr},
        {{"--read", "0.9"}, 0.9f, 0.0f, 0.0f, nullptr},
        {{"--read", "0.9", "--insert", "0.9", "--update", "0.9"}, 0, 0, 0, "2.7"},
        {{"--read", "0.5", "--insert", "0.01", "--update", "0.5"}, 0, 0, 0, "1.01"},
        {{"--read", "1", "--update", "0.000001"}, 0, 0, 0, "1.000001"},
    };
    constexpr uint32_t kOperations = 20000;
    constexpr double kMargin = 0.02;  // some six standard deviations of a share
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.given) line += word + " ";
        SCOPED_TRACE(line);
        TempDir dir;
        const std::string load = dir.file("wl_LOAD.bin"), run = dir.file("wl_RUN.bin");
        std::vector<std::string> argv = {TARNWELL_TRACEGEN_BINARY, "--load", load, "--run", run,
                                         "--key-length", "8", "--value-length", "4",
                                         "--operations", std::to_string(kOperations)};
        argv.insert(argv.end(), c.given.begin(), c.given.end());

        const ProgramResult r = runProgram(argv);

        ASSERT_TRUE(r.exited) << "ended by signal " << r.status;
        if (c.refusedSum) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                      std::string(TARNWELL_TRACEGEN_BINARY) +
                          ": the read, insert and update proportions sum to " + c.refusedSum +
                          ", past 1");
            EXPECT_NE(r.err.find("Usage: "), std::string::npos) << r.err;
            EXPECT_TRUE(access(load.c_str(), F_OK) != 0 && access(run.c_str(), F_OK) != 0)
                << "a trace was written";
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string runBytes = readFile(run);
        traceConfig_t header{};
        ASSERT_GE(runBytes.size(), sizeof header);
        memcpy(&header, runBytes.data(), sizeof header);
        EXPECT_EQ(header.readproportion, c.read);
        EXPECT_EQ(header.insertproportion, c.insert);
        EXPECT_EQ(header.updateproportion, c.update);
        const std::vector<double> shares = typeShares(runBytes);
        ASSERT_EQ(shares.size(), 4u) << "the run body does not hold its records";
        const double deletes = std::max(0.0, 1.0 - c.read - c.insert - c.update);
        EXPECT_NEAR(shares[QREAD], c.read, kMargin);
        EXPECT_NEAR(shares[QINSERT], c.insert, kMargin);
        EXPECT_NEAR(shares[QUPDATE], c.update, kMargin);
        EXPECT_NEAR(shares[QDELETE], deletes, kMargin);
    }
}

// A pair of some 64 MB, far above what the tool needs besides, so that a limit set as a share
// of the pair tells holding it once from holding it twice.
class TracegenUnderLimit : public testing::Test {
   protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the sanitizer's runtime reserves terabytes of shadow memory, so it cannot "
                        "start under an address-space limit";
#endif
        spec.recordCount = 550000;
        spec.operationCount = 1000;
        sizes = traceSizes(spec);
    }

    ProgramResult runWithin(rlim_t addressSpace) const {
        return runProgram(toolArgv(spec, load, run), "", {.addressSpace = addressSpace});
    }
    rlim_t pairBytes() const { return sizes.load + sizes.run; }

    TraceSpec spec;
    TraceSizes sizes{};
    TempDir dir;
    const std::string load = dir.file("wl_LOAD.bin"), run = dir.file("wl_RUN.bin");
};

TEST_F(TracegenUnderLimit, TooLittleForThePairEndsWithAMessage) {
    const ProgramResult r = runWithin(pairBytes() / 2);

    ASSERT_TRUE(r.exited) << "ended by signal " << r.status << ": " << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(TARNWELL_TRACEGEN_BINARY) +
                         ": not enough memory for the traces: " + std::to_string(sizes.load) +
                         " bytes for the load trace, " + std::to_string(sizes.run) +
                         " for the run trace\n");
    EXPECT_TRUE(readFile(load).empty()) << "a load trace was written";
}

// Copying the traces to write them, or growing them by doubling, needs well above the
// one and a half pairs given here.
TEST_F(TracegenUnderLimit, RoomForThePairOnceIsEnough) {
    const ProgramResult r = runWithin(pairBytes() * 3 / 2);

    ASSERT_TRUE(r.exited) << "ended by signal " << r.status << ": " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(load).size(), sizes.load);
    EXPECT_EQ(readFile(run).size(), sizes.run);
}

}  // namespace
