// The record executor against the recording backend: the steps it takes, what it counts and
// returns, and exactly which pointers reach the store.
#include <gtest/gtest.h>

#include "query_executor.h"
#include "recording_backend.h"
#include "tracegen_lib.h"

namespace {

// Walks a generated load body record by record through execNextQuery, then provokes its two fatal
// exits. The caller's index moves past each record while the worker's count grows by one, and the
// recording backend keeps the pointers it was handed. Those are compared as addresses, so copying
// a key or value before the store call would fail the test.
TEST(QueryExecutor, DecodesEachTypeAndPassesPointersIntoTheBody) {
    TraceSpec spec;
    spec.keyLength = 16;
    spec.fieldLength = 100;
    spec.recordCount = 4;
    spec.loadTypes = {QREAD, QDELETE, QINSERT, QUPDATE};
    const TracePair pair = makeTracePair(spec);
    const traceConfig_t trace = traceHeader(spec);
    // The records start after the 29-byte trace header; pair must outlive every pointer taken from
    // here.
    const char* body = pair.load.data() + 29;

    KVDB_t kvdb;
    threadParam_t p{};
    p.queries = body;
    p.numQueries = 4;
    p.trace = &trace;
    p.kvdb = &kvdb;
    recording::reset();

    // A step is 1 type byte plus the 16-byte key, 17, and inserts and updates add the 100-byte
    // field, 117. The records therefore start at 0, 17, 34 and 151.
    const struct {
        uint8_t type;
        uint64_t step;
        recording::Operation operation;
        bool hasValue;
    } expected[] = {{QREAD, 17, recording::Get, false},
                    {QDELETE, 17, recording::Delete, false},
                    {QINSERT, 117, recording::Insert, true},
                    {QUPDATE, 117, recording::Update, true}};
    uint64_t querieIndex = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const uint64_t start = querieIndex;
        EXPECT_EQ(execNextQuery(querieIndex, &p), expected[i].type);
        EXPECT_EQ(querieIndex - start, expected[i].step);
        EXPECT_EQ(p.numExecutedQueries, i + 1);
        const auto calls = recording::calls();
        ASSERT_EQ(calls.size(), i + 1);
        EXPECT_EQ(calls[i].operation, expected[i].operation);
        EXPECT_EQ(calls[i].kvdb, &kvdb);
        EXPECT_EQ(calls[i].key, body + start + 1);
        EXPECT_EQ(calls[i].value, expected[i].hasValue ? body + start + 17 : nullptr);
    }
}

TEST(QueryExecutorDeathTest, StopsOnUnknownTypeAndOnUsedUpRange) {
    TraceSpec spec;
    const traceConfig_t trace = traceHeader(spec);
    // Type byte 4 is none of the known query types.
    const char body[] = {4, 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    KVDB_t kvdb;
    threadParam_t p{};
    p.queries = body;
    p.numQueries = 1;
    p.trace = &trace;
    p.kvdb = &kvdb;
    uint64_t querieIndex = 0;
    EXPECT_EXIT(execNextQuery(querieIndex, &p), testing::ExitedWithCode(1), "^unknown query type: ");
    p.id = 3;
    // The index still points at the unknown type, since the first exit happened in a child
    // process. Expecting the range message alone shows that the range is checked before the type
    // is read.
    p.numExecutedQueries = 1;
    EXPECT_EXIT(execNextQuery(querieIndex, &p), testing::ExitedWithCode(1),
                "^worker 3 has executed all 1 records of its range\n$");
}

}  // namespace
