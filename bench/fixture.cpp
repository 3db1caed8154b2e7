// Trace bodies, the bare walk, the worker record, the constant meter and the phase runner of
// the benchmarks.
#include "fixture.h"

#include <pthread.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "opaque_call.h"
#include "phase.h"
#include "tracegen_lib.h"

namespace bench {
namespace {

// The full sizes, until chooseSmokeSizes overwrites them in place. The paced trace holds 11
// seconds of records for a run of 10, so the timer ends the run before the records do.
Sizes current = {
    .executorRecords = 1u << 17,
    .loadRecords = 10'000'000,
    .traceFileBytes = 500'000'000,
    .unpacedRecords = 1u << 27,
    .saturationIntervals = 16,
    .saturationSteps = 8,
    .pacingSeconds = 10,
    .pacingTraceSeconds = 11,
};

// Records are generated once per tile and the body repeats the tile, so that bodies of
// gigabytes take seconds to build; a tile this long is still far beyond what a branch
// predictor learns of the type sequence.
constexpr uint64_t tileRecords = 1u << 17;

// Both counts start at 0, and each caller raises only the count of the trace it keeps from the
// pair.
TraceSpec baseSpec() {
    TraceSpec spec;
    spec.keyLength = 23;
    spec.fieldLength = 100;
    spec.recordCount = 0;
    spec.operationCount = 0;
    return spec;
}

// The body of file repeated until it holds records records; file's first tile records are
// its whole body.
Trace tiled(const std::string& file, const traceConfig_t& header, uint64_t tile, uint64_t records) {
    // recordOffset counts from the start of the file, header included, hence the subtraction.
    const auto bodyBytes = [&](uint64_t n) { return recordOffset(file, header, n) - sizeof(traceConfig_t); };
    const std::string_view tileBody(file.data() + sizeof(traceConfig_t), bodyBytes(tile));
    Trace trace{header, {}, records};
    // tile is a divisor here and the step of the loop below, so it must not be 0; callers
    // therefore need to ask for at least one record.
    trace.body.reserve(tileBody.size() * (records / tile + 1));
    for (uint64_t r = 0; r + tile <= records; r += tile) trace.body += tileBody;
    // The remainder is cut at a record boundary, as records differ in length. For 10,000,000
    // records and a tile of 131,072, 76 whole tiles give 9,961,472 and this adds the last 38,528.
    trace.body += tileBody.substr(0, bodyBytes(records % tile));
    return trace;
}

}  // namespace

const Sizes& sizes() { return current; }

// Call it before the first trace is built, because executorTrace keeps what it built with the
// earlier sizes. 512 reads of 24 bytes make 12,288 bytes, three pages of 4096, as RepeatedBody
// needs whole pages.
void chooseSmokeSizes() {
    current = {
        .executorRecords = 512,
        .loadRecords = 10'000,
        .traceFileBytes = 1'000'000,
        .unpacedRecords = 1u << 13,
        .saturationIntervals = 2,
        .saturationSteps = 1,
        .pacingSeconds = 0,
        .pacingTraceSeconds = 0.01,
    };
}

Trace runTrace(Mix mix, uint64_t records) {
    TraceSpec spec = baseSpec();
    spec.operationCount = static_cast<uint32_t>(std::min(records, tileRecords));
    spec.readProportion = mix == Mix::reads ? 1.0f : 0.5f;
    spec.insertProportion = 0.0f;
    spec.updateProportion = mix == Mix::reads ? 0.0f : 0.5f;
    Trace trace = tiled(makeTracePair(spec).run, traceHeader(spec), spec.operationCount, records);
    // The header was made for one tile, so its count is replaced by that of the whole body; the
    // field limits records to 32 bits.
    trace.header.operationcount = static_cast<uint32_t>(records);
    return trace;
}

Trace loadTrace(uint64_t records) {
    TraceSpec spec = baseSpec();
    spec.recordCount = static_cast<uint32_t>(std::min(records, tileRecords));
    Trace trace = tiled(makeTracePair(spec).load, traceHeader(spec), spec.recordCount, records);
    trace.header.recordcount = static_cast<uint32_t>(records);
    return trace;
}

// References stay valid when the other mix is added, since map nodes do not move. The lookup comes
// first because the arguments of emplace would generate the trace even for a mix already present.
const Trace& executorTrace(Mix mix) {
    static std::map<Mix, Trace> traces;
    auto found = traces.find(mix);
    if (found == traces.end()) found = traces.emplace(mix, runTrace(mix, sizes().executorRecords)).first;
    return found->second;
}

// With 23-byte keys and 100-byte values a record takes 24 or 124 bytes, so one value record
// between two key records ends at 24 + 124 + 24 = 172. Nothing checks the end of body: it must
// hold at least records records.
uint64_t bareWalk(const char* body, const traceConfig_t& header, uint64_t records) {
    const uint64_t keyRecord = 1 + static_cast<uint64_t>(header.keyLength);
    const uint64_t valueRecord = keyRecord + header.fieldlength;
    uint64_t position = 0;
    for (uint64_t count = 0; count < records; ++count) {
        const char* record = body + position;
        // Types from QINSERT upwards are the ones followed by a value. The cast matters where char
        // is signed, as a byte above 127 would otherwise compare as negative.
        if (static_cast<uint8_t>(*record) >= QINSERT) {
            opaqueValueCall(record);
            position += valueRecord;
        } else {
            opaqueKeyCall(record);
            position += keyRecord;
        }
    }
    return position;
}

// The worker only borrows: trace and kvdb must outlive it. Fields not set here, such as the count
// of executed queries, start at zero.
threadParam_t workerOver(const Trace& trace, KVDB_t* kvdb) {
    threadParam_t p{};
    p.queries = trace.body.data();
    p.numQueries = trace.records;
    p.numThreads = 1;
    p.trace = &trace.header;
    p.kvdb = kvdb;
    return p;
}

namespace {

int meterInit(energymon*) { return 0; }
uint64_t meterRead(const energymon*) { return 0; }
int meterFinish(energymon*) { return 0; }
char* meterSource(char* buffer, size_t size) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
}
uint64_t meterInterval(const energymon*) { return 1000; }
uint64_t meterPrecision(const energymon*) { return 0; }
int meterExclusive() { return 0; }

}  // namespace

// The slots are filled by position, so their order must follow the declaration of energymon. The
// state pointer can be null because none of these functions touches its argument.
energymon constantMeter() {
    return energymon{meterInit, meterRead, meterFinish, meterSource, meterInterval, meterPrecision, meterExclusive,
                     nullptr};
}

void Fastest::iteration(benchmark::State& state, double seconds) {
    state.SetIterationTime(seconds);
    keep(seconds);
}

// The counter is already a rate, so it is stored plain and the library does not divide it by time
// again: 131,072 records in a fastest 0.001 s give 131,072,000. If no time was kept, the infinite
// start value yields 0.
void Fastest::report(benchmark::State& state, double itemsPerIteration, const char* counter) const {
    state.counters[counter] = itemsPerIteration / seconds_;
}

double runPhase(threadParam_t* tp, int n, void* (*worker)(void*), int duration) {
    static const energymon meter = constantMeter();
    // One place more than there are workers, for the main thread. Barrier is shared by all phases,
    // so only one phase may run at a time.
    pthread_barrier_init(&Barrier, nullptr, static_cast<unsigned>(n) + 1);
    std::vector<pthread_t> threads(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        if (pthread_create(&threads[t], nullptr, worker, &tp[t]) != 0) throw std::runtime_error("pthread_create");
    }
    uint64_t energy = 0;
    double time = 0;
    startTest(energy, time, meter, duration);
    // Joining comes before the destroy, as a worker may still be leaving its last wait; it also
    // makes the results in tp final for the caller.
    for (pthread_t thread : threads) pthread_join(thread, nullptr);
    pthread_barrier_destroy(&Barrier);
    return time;
}

}  // namespace bench
