// The fixture tool as scripts run it: the files it writes, and how it ends when memory is short.
#include <gtest/gtest.h>

#include <cstdio>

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
