// One sample's fixed sequence on the main thread; the workers run between the barrier waits of
// startTest.
#include "sample.h"

#include <cstdio>

#include "energy_meter.h"
#include "energy_readings.h"
#include "phase.h"
#include "workers.h"

namespace {

uint64_t microjoules(double energy) {
    // 2^64 - 1 rounds up to 2^64 as a double, which has no unsigned 64-bit value.
    return energy >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(energy);
}

void createWorker(pthread_t* thread, const pthread_attr_t* attr, void* (*worker)(void*),
                  threadParam_t* p) {
    const int error = pthread_create(thread, attr, worker, p);
    if (error != 0) stopThreadFailure("failed: pthread_create\n", error);
}

void joinWorker(pthread_t thread) {
    const int error = pthread_join(thread, nullptr);
    if (error != 0) stopThreadFailure("error, pthread_join\n", error);
}

}  // namespace

double runSample(const preparedRun_t& prepared, const loadSegments_t& segments, results_t& result,
                 int n, uint32_t opsPerSec, int configID, int sample) {
    threadParam_t* tp = prepared.tp;
    result.configID = configID;
    KVInit(prepared.kvdb);
    const double queriesPerThreadPerSec = static_cast<double>(opsPerSec) / n;
    result.queriesPerThreadPerSec = queriesPerThreadPerSec;
    setThreadParams(tp, n, queriesPerThreadPerSec);
    measureEnergyOf("idle", configID, sample);
    result.resIdlePowerUse = microjoules(messureIdleEnergy(*prepared.em));

    for (int t = 0; t < n; ++t) {
        tp[t].queries = prepared.loadQueries + segments.loadThreadSegmentIndex[t];
        tp[t].numQueries = segments.loadNumRecordsInSegments[t];
        createWorker(&prepared.threads[t], prepared.attr, execLoadQueries, &tp[t]);
    }
    measureEnergyOf("load", configID, sample);
    startTest(result.totalLoadEnergyUJ, result.totalLoadTime, *prepared.em, -1);
    for (int t = 0; t < n; ++t) joinWorker(prepared.threads[t]);

    running.store(1, std::memory_order_relaxed);
    double lastSleepTime = 0;
    for (int t = 0; t < n; ++t) {
        tp[t].queries = prepared.runQueries;
        tp[t].numQueries = prepared.trace->operationcount;
        tp[t].numExecutedQueries = 0;
        resetlatensySamples(tp[t].LatencySamples);
        createWorker(&prepared.threads[t], prepared.attr, execRunQueries, &tp[t]);
    }
    measureEnergyOf("run", configID, sample);
    startTest(result.totalRunEnergyUJ, result.totalRunTime, *prepared.em, DurationSeconds);
    for (int t = 0; t < n; ++t) {
        joinWorker(prepared.threads[t]);
        lastSleepTime += tp[t].sleepTime;
    }

    CompileResult(prepared.resultOutputFile, RunTraceFileName, &result, tp, DurationSeconds);
    reportDroppedLatencySamples(tp, n, configID, sample);
    KVDestroy(prepared.kvdb);
    printf("lastSleepTime %f time%f\t", lastSleepTime, result.totalRunTime);
    printf("sample %d done\n", sample);
    return lastSleepTime;
}
