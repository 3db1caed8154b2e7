// The latency arrays of the whole program as a user meets them: a run phase that the timer lets
// run past the duration keeps every sample, and a header whose proportions do not describe its
// body says on standard error what its full arrays could not keep. One worker at a time, so
// which queries were timed follows from the trace and the row's count of executed queries.
#include <gtest/gtest.h>


#include <array>
#include <chrono>
#include <cstring>
#include <sstream>

#include "first_row.h"
#include "result_file.h"
#include "run_program.h"
#include "trace_files.h"
#include "tracegen_lib.h"

namespace {

using TypeCounts = std::array<uint64_t, 4>;  // indexed by the type byte

// Walked here, apart from the program's own walk, so that a fault there cannot hide.
std::vector<uint8_t> recordTypes(const std::string& run) {
    traceConfig_t header;
    memcpy(&header, run.data(), sizeof header);
    std::vector<uint8_t> types;
    for (uint64_t at = sizeof header; types.size() < header.operationcount;) {
        const uint8_t type = static_cast<uint8_t>(run.at(at));
        types.push_back(type);
        at += 1 + header.keyLength + (type == QINSERT || type == QUPDATE ? header.fieldlength : 0);
    }
    return types;
}

// The types of the queries that a sample's one worker timed, sampling every interval, when it
// executed `executed` records at opsPerInterval (at least 1) an interval: the last query of each
// loop interval from the second on. The interval that the end of the run phase cut short timed
// its last executed query; one that the end of the trace cut short ran out before its timed one.
TypeCounts timedTypes(const std::vector<uint8_t>& types, uint64_t executed, uint64_t opsPerInterval) {
    TypeCounts counts{};
    for (uint64_t end = 2 * opsPerInterval;; end += opsPerInterval) {
        if (end <= executed) {
            ++counts[types[end - 1]];
            continue;
        }
        if (executed < types.size() && executed > end - opsPerInterval) ++counts[types[executed - 1]];
        return counts;
    }
}

// A latency count cell: "-1" when no sample of the type was kept.
std::string countCell(uint64_t count) { return count == 0 ? "-1" : std::to_string(count); }

constexpr size_t executedCell = 10, runTimeCell = 14, readCountCell = 21, insertCountCell = 34,
                 updateCountCell = 47;

std::vector<std::string> droppedSampleLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.find("latency samples not kept") != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(LatencyArrays, AShortDurationKeepsEverySampleOfTheTenSecondsTheTimerRuns) {
#if defined(__SANITIZE_THREAD__)
    // The timer's signal reaches the main thread while it waits at the barrier, and
    // ThreadSanitizer holds a signal back until the waiting thread leaves its wait.
    GTEST_SKIP() << "under ThreadSanitizer a signal to a thread waiting at a barrier is deferred";
#endif
    // -d 5 is one step of the timer: the run phase lasts ten seconds, some 400 sampled intervals
    // of 2500 queries at 100000 per second, half reads and half inserts. The trace lasts 15 s.
    TraceSpec spec;
    spec.keyLength = 4;
    spec.fieldLength = 1;
    spec.operationCount = 1500000;
    spec.readProportion = spec.insertProportion = 0.5f;
    spec.updateProportion = 0.0f;
    const TracePair pair = makeTracePair(spec);
    const TraceFiles sweep(pair);
    const auto started = std::chrono::steady_clock::now();
    ChildProcess child(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "5"}));
    // The first row is enough; the other rates would take ten seconds each.
    const ProgramResult r = stopAtFirstRow(child, sweep.resultPath(), std::chrono::seconds(90));
    const std::chrono::duration<double> untilRow = std::chrono::steady_clock::now() - started;
    const ResultFile file = readResultFile(sweep.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.rows.size(), 2u) << "no row within 90 seconds\n" << r.err;
    const std::vector<std::string>& row = file.rows[1];
    ASSERT_GE(std::stod(row[runTimeCell]), 10.0);
    // One step of the timer, not two: the load phase before the run phase waits for no timer.
    EXPECT_LT(untilRow.count(), 19.0);
    const uint64_t executed = std::stoull(row[executedCell]);
    ASSERT_LT(executed, spec.operationCount) << "ended by the trace, not the timer";

    const TypeCounts timed = timedTypes(recordTypes(pair.run), executed, 2500);
    ASSERT_GT(timed[QREAD] + timed[QINSERT], 300u);  // more than arrays sized for 5 seconds hold
    EXPECT_EQ(row[readCountCell], countCell(timed[QREAD]));
    EXPECT_EQ(row[insertCountCell], countCell(timed[QINSERT]));
    EXPECT_EQ(row[updateCountCell], "-1");
    EXPECT_EQ(droppedSampleLines(r.err), std::vector<std::string>{}) << r.err;
}

TEST(LatencyArrays, SamplesAHeaderGivesNoRoomAreReportedPerSample) {
    // The header says all inserts, the body holds half reads: reads get no array. Each worker
    // replays the whole trace (-d -1), one row per rate from 100000 to 1900000 per second.
    TraceSpec spec;
    spec.operationCount = 20000;
    spec.readProportion = spec.insertProportion = 0.5f;
    spec.updateProportion = 0.0f;
    TracePair pair = makeTracePair(spec);
    traceConfig_t header = traceHeader(spec);
    header.readproportion = 0.0f;
    header.insertproportion = 1.0f;
    for (std::string* trace : {&pair.load, &pair.run})
        trace->replace(0, sizeof header, reinterpret_cast<const char*>(&header), sizeof header);
    const TraceFiles sweep(pair);
    const ProgramResult r = runProgram(sweep.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}));
    ASSERT_TRUE(r.exited && r.status == 0) << r.err;
    const ResultFile file = readResultFile(sweep.resultPath());
    ASSERT_TRUE(file.complete);
    ASSERT_EQ(file.rows.size(), 20u);

    const std::vector<uint8_t> types = recordTypes(pair.run);
    std::vector<std::string> expectedLines;
    uint64_t droppedReads = 0;
    for (size_t configID = 1; configID < file.rows.size(); ++configID) {
        SCOPED_TRACE(configID);
        const std::vector<std::string>& row = file.rows[configID];
        ASSERT_EQ(row[executedCell], "20000");
        const TypeCounts timed = timedTypes(types, 20000, 2500 * configID);
        EXPECT_EQ(row[readCountCell], "-1");
        EXPECT_EQ(row[insertCountCell], countCell(timed[QINSERT]));
        droppedReads += timed[QREAD];
        if (timed[QREAD] > 0)
            expectedLines.push_back("ConfigID " + std::to_string(configID) +
                                    ", sample 0: latency samples not kept, their arrays full: " +
                                    std::to_string(timed[QREAD]) + " read");
    }
    ASSERT_GT(droppedReads, 0u);
    EXPECT_EQ(droppedSampleLines(r.err), expectedLines) << r.err;
}

}  // namespace
