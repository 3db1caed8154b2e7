// Loading and walking trace files: every failure in the order the loader meets it, the header
// comparison down to the byte, and what a well-formed pair prints.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "binarytrace.h"
#include "temp_dir.h"
#include "tracegen_lib.h"

namespace {

// Loads a pair the way start-up does: both traces, then the walk of the run trace.
void loadAndVerify(const char* loadPath, const char* runPath) {
    traceConfig_t trace;
    char* loadQueries = nullptr;
    char* runQueries = nullptr;
    // The loader hands both bodies back through the two pointers and leaves them to the caller to
    // free. It also sets sizeOfQueriesGlobal, the length of the run body, which verifiQueries does
    // not get as an argument, so the load must come first.
    loadTraceAndTraceConfig(&trace, loadPath, runPath, loadQueries, runQueries);
    verifiQueries(runQueries, &trace, RUN);
    free(loadQueries);
    free(runQueries);
}

// Copies the bits of the float, so -0.0f keeps its sign bit and differs in bytes from 0.0f,
// although the two compare equal as floats. memcpy also asks for no alignment at the offset.
void setProportion(std::string& trace, size_t offset, float value) { memcpy(&trace[offset], &value, 4); }

struct LoaderCase {
    const char* name;
    // Changes a valid pair; an empty trace text means that path is not given.
    void (*change)(TracePair&);
    // GoogleTest searches for the pattern anywhere in the output, so ^ demands that nothing is
    // printed before the message and $ that nothing follows. Patterns ending in a colon and a
    // space leave the rest open.
    const char* errPattern;  // extended regex on standard error
};

TEST(TraceLoaderDeathTest, EveryFailureStopsWithItsMessage) {
    // A header takes 29 bytes, so a trace cut to 10 fails on the header, and one cut to 29 has a
    // whole header and an empty body.
    const LoaderCase cases[] = {
        {"no load trace given", [](TracePair& p) { p.load.clear(); },
         "^can not open file: No such file or directory\nNo such file or directory\n$"},
        {"load trace shorter than its header", [](TracePair& p) { p.load.resize(10); },
         "^can not read load trace header: "},
        {"load trace of its header alone", [](TracePair& p) { p.load.resize(29); },
         "^failed to read traceFile\n: "},
        {"no run trace given", [](TracePair& p) { p.run.clear(); },
         "^can not open file: No such file or directory\nNo such file or directory\n$"},
        {"run trace shorter than its header", [](TracePair& p) { applyVariant(p, Variant::shortHeader); },
         "^can not read run trace header: "},
        {"headers differ in the distribution byte",
         [](TracePair& p) { applyVariant(p, Variant::headerDiffers); },
         "^load and run tracefiles are not generated from the same ycsb trace configuration: "},
        {"headers differ only in the sign of a zero proportion",
         [](TracePair& p) { setProportion(p.load, 24, 0.0f), setProportion(p.run, 24, -0.0f); },
         "^load and run tracefiles are not generated from the same ycsb trace configuration: "},
        {"run trace of its header alone", [](TracePair& p) { p.run.resize(29); },
         "^failed to read traceFile\n: "},
        {"run trace of a differing header alone: compared before the body is read",
         [](TracePair& p) { applyVariant(p, Variant::headerDiffers), p.run.resize(29); },
         "^load and run tracefiles are not generated from the same ycsb trace configuration: "},
        {"run record of type 4", [](TracePair& p) { applyVariant(p, Variant::badType); },
         "^unknown query type: "},
        {"run body ends inside its last record", [](TracePair& p) { applyVariant(p, Variant::truncated); },
         "^run trace: record 40 of the 40 that its header counts does not fit in the body\n$"},
        {"run header counts more records than the body holds",
         [](TracePair& p) {
             // Offset 8 holds the operation count. Both headers change alike, or their comparison
             // would stop the program before the walk finds only 40 records behind a count of 41.
             const uint32_t more = 41;
             memcpy(&p.load[8], &more, 4), memcpy(&p.run[8], &more, 4);
         },
         "^run trace: record 41 of the 41 that its header counts does not fit in the body\n$"},
    };
    TraceSpec spec;
    spec.operationCount = 40;
    spec.updateProportion = 0.0f;  // leaves updates out, so a zero proportion can change its sign
    for (const auto& c : cases) {
        TempDir dir;
        // Built anew for each case, since change edits the pair in place.
        TracePair pair = makeTracePair(spec);
        c.change(pair);
        const std::string load = dir.file("wl_LOAD.bin"), run = dir.file("wl_RUN.bin");
        ASSERT_TRUE(writeFile(load, pair.load) && writeFile(run, pair.run));
        // The statement runs in a child process, which the loader ends with status 1, so the
        // globals of this process stay as they were. An emptied trace is passed as a null path,
        // although its empty file exists.
        EXPECT_EXIT(loadAndVerify(pair.load.empty() ? nullptr : load.c_str(),
                                  pair.run.empty() ? nullptr : run.c_str()),
                    testing::ExitedWithCode(1), c.errPattern)
            << c.name;
    }
}

TEST(TraceLoaderDeathTest, PathsThatCannotBeReadAreNamed) {
    TempDir dir;
    const TracePair pair = makeTracePair(TraceSpec{});
    const std::string load = dir.file("load"), missing = dir.file("missing");
    ASSERT_TRUE(writeFile(load, pair.load));
    EXPECT_EXIT(loadAndVerify(missing.c_str(), load.c_str()), testing::ExitedWithCode(1),
                "^can not open file: No such file or directory\n" + missing + ": No such file or directory\n$");
    EXPECT_EXIT(loadAndVerify(load.c_str(), missing.c_str()), testing::ExitedWithCode(1),
                "^can not open file: No such file or directory\n" + missing + ": No such file or directory\n$");
    // A directory can be opened for reading, so it is the check of the file type that refuses it.
    EXPECT_EXIT(loadAndVerify(dir.path().c_str(), load.c_str()), testing::ExitedWithCode(1),
                "^trace " + dir.path() + " is not a regular file\n$");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe's length cannot be taken. Holding it open for writing lets the loader's open return.
    EXPECT_EXIT(
        {
            const int writer = open(fifo.c_str(), O_RDWR);
            loadAndVerify(load.c_str(), fifo.c_str());
            close(writer);
        },
        testing::ExitedWithCode(1), "trace " + fifo + " is not a regular file\n");
}

TEST(TraceLoader, WellFormedPairLoadsAndPrintsSizesAndCounts) {
    TraceSpec spec;
    spec.keyLength = 15;
    spec.loadTypes = std::string(1, static_cast<char>(QREAD));
    spec.recordCount = 93750;  // 16-byte reads: a load body of 1.5 million bytes
    spec.operationCount = 10;
    TracePair pair = makeTracePair(spec);
    // These bytes are loaded and count in the size of the run body, but the walk ends after the
    // ten counted records. Taken as an eleventh record, the leading 4 would be an unknown type and
    // stop the program.
    pair.run.append("\x04\x07 bytes after the counted records");  // never read
    TempDir dir;
    const std::string load = dir.file("load"), run = dir.file("run");
    ASSERT_TRUE(writeFile(load, pair.load) && writeFile(run, pair.run));

    traceConfig_t trace;
    char* loadQueries = nullptr;
    char* runQueries = nullptr;
    testing::internal::CaptureStdout();
    loadTraceAndTraceConfig(&trace, load.c_str(), run.c_str(), loadQueries, runQueries);
    verifiQueries(runQueries, &trace, RUN);
    const std::string out = testing::internal::GetCapturedStdout();

    const uint64_t runBody = pair.run.size() - 29;
    char expected[256];
    // Sizes are in millions of bytes. The width of 6 puts a space before a figure such as 1.500,
    // which the first line spells out literally.
    snprintf(expected, sizeof expected,
             "loadQueries trace loaded: size: 1.500MB\nrunQueries trace loaded: size:%6.3fMB\n"
             "Recordcount:93750\tOperationcount:10\n",
             runBody / 1e6);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(sizeOfQueriesGlobal, runBody);
    EXPECT_EQ(sizeOfLoadQueriesGlobal, 1500000u);
    // Comparing raw bytes requires the struct to keep the layout of the file's header, without
    // padding between its fields.
    EXPECT_EQ(memcmp(&trace, pair.run.data(), 29), 0);
    EXPECT_EQ(memcmp(loadQueries, pair.load.data() + 29, 1500000), 0);
    EXPECT_EQ(memcmp(runQueries, pair.run.data() + 29, runBody), 0);
    free(loadQueries);
    free(runQueries);
}

TEST(TraceWalkDeathTest, EmptyRunTraceExaminesNothing) {
    TraceSpec spec;
    spec.operationCount = 0;
    traceConfig_t trace = traceHeader(spec);
    const char body[] = {9};  // an invalid type that the walk must not look at
    // Set by hand because the loader does not run here. The body has one byte, so only the
    // operation count of zero, not the length, can keep the walk from looking at it.
    sizeOfQueriesGlobal = 1;
    // The walk stops the program when it meets the byte; returning is what is asserted.
    EXPECT_EXIT(
        {
            verifiQueries(body, &trace, RUN);
            exit(0);
        },
        testing::ExitedWithCode(0), "^$");
}

}  // namespace
