// The CSV result file: its name and header row at start-up, and one flushed data row per sample
// with the pooled latency statistics of the sample's workers.
#include "results.h"

#include <gsl/gsl_sort.h>
#include <gsl/gsl_statistics_double.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "open_failure.h"
#include "result_file_claim.h"

// Record-type names, indexed by the type byte.
static const char* const queryTypes[] = {"read", "delete", "insert", "update"};

namespace {

const char* const defPath = "Results/";

// Buffer sizes; each holds one character less than its size.
constexpr size_t pathBytes = 1024;
constexpr size_t componentBytes = 256;
constexpr size_t prefixBytes = 256;
constexpr size_t fileNameBytes = 1024;

// Kept for the messages of a failed write, which happen long after the name was made.
char resultFileName[fileNameBytes] = "";
// Bytes of the rows that have reached the file whole: where a failed write is cut back to.
off_t completeRowsEnd = 0;
// The result file as ReserveResultFile took it before the traces were loaded (-1: not yet), and
// the load trace that a file opened later is compared with.
int reservedDescriptor = -1;
const char* reservedLoadTrace = nullptr;

const uint8_t latencyTypes[] = {QREAD, QINSERT, QUPDATE};
constexpr int latencyCellsPerType = 13;
constexpr int precision = 21;

const char* const fixedHeaderCells[] = {
    "Interface,",
    "Workload,",
    "ConfigID,",
    "Number of threads,",
    "Preloaded records,",
    "Preload time used,",
    "Preload energy used UJ,",
    "Preload Operation per seconds,",
    "Preload Joule per operation,",
    "Number of operations in trace,",
    "Number executed of Operations,",
    "Target input Rate,",
    "Target input Rate adjusted,",
    "Target runtime,",
    "Total runtime,",
    "Average runtime per thread,",
    "Average sleep time per thread,",
    "Idle energy UJ,",
    "Run energy UJ,",
    "Operation per second,",
    "Joule per operation,",
};

// A cut name could make a long sweep write under the wrong file, so a text that does not fit
// stops the program before any measurement.
[[noreturn]] void stopTooLong(const char* what, size_t bytes) {
    fprintf(stderr, "%s is longer than %zu characters\n", what, bytes - 1);
    exit(1);
}

// Says on standard error which result file could not be written, with the cause that errno holds.
void reportUnwritten() {
    const int cause = errno;
    char message[fileNameBytes + 32];
    snprintf(message, sizeof message, "can not write result file %s", resultFileName);
    errno = cause;
    perror(message);
}

// A write that failed part way leaves the start of a row in the file: it is cut back to the
// rows that reached it whole, so a reader never meets a partial row. The cut goes through the
// stream's own descriptor, as the name may by now stand for another file. The C library drops
// what a failed write could not place, so exit does not write it again after the cut.
[[noreturn]] void stopUnwritten(FILE* stream) {
    reportUnwritten();
    if (ftruncate(fileno(stream), completeRowsEnd) != 0)
        perror("can not cut the result file back to its complete rows");
    exit(1);
}

void copyText(char* to, const char* from, size_t bytes, const char* what) {
    const size_t length = strlen(from);
    if (length >= bytes) stopTooLong(what, bytes);
    memcpy(to, from, length + 1);
}

// The last "/"-separated component of Inputfile into the 256-byte inputFileEnd; a path of "/"
// alone, or an empty one, stands for itself.
void getFilePathEnd(const char* Inputfile, char* inputFileEnd) {
    char path[pathBytes];
    copyText(path, Inputfile, pathBytes, "run trace path");
    const char* lastptr = nullptr;
    char* position = nullptr;
    for (char* token = strtok_r(path, "/", &position); token != nullptr;
         token = strtok_r(nullptr, "/", &position))
        lastptr = token;
    copyText(inputFileEnd, lastptr != nullptr ? lastptr : Inputfile, componentBytes,
             "last component of the run trace path");
}

// Cell 2 of a data row, in buffer (256 bytes): the last path component read by strtok with the
// set "_RUN", or the whole component when it holds only characters of the set.
const char* workloadName(const char* runTraceFileName, char* buffer) {
    getFilePathEnd(runTraceFileName, buffer);
    char* position = nullptr;
    const char* name = strtok_r(buffer, "_RUN", &position);
    return name != nullptr ? name : buffer;
}

// Cells are neither quoted nor escaped, so a workload name with a comma, a line break or a quote
// would shift or split every row; such a name stops the program before any measurement.
void checkWorkloadName(const char* runTraceFileName) {
    char buffer[componentBytes];
    const char* name = workloadName(runTraceFileName, buffer);
    if (strpbrk(name, ",\n\r\"") == nullptr) return;
    fprintf(stderr,
            "run trace %s: its workload name \"%s\" holds a comma, line break or double quote, "
            "which a result cell can not hold\n",
            runTraceFileName, name);
    exit(1);
}

// The refusals that the command line alone decides, then the name into resultFileName.
void formatResultFileName(const char* Inputfile, const char* ResultPath) {
    checkWorkloadName(Inputfile);
    char inputFileEnd[componentBytes];
    getFilePathEnd(Inputfile, inputFileEnd);
    char outPutPath[prefixBytes];
    copyText(outPutPath, ResultPath != nullptr ? ResultPath : defPath, prefixBytes,
             "result file prefix");
    snprintf(resultFileName, sizeof resultFileName, "%strace:%s_KV:%s.csv", outPutPath,
             inputFileEnd, BackendName);
}

void printSeconds(FILE* file, double value) {
    fprintf(file, "%.*e,", precision, value);
}

// i * 10.0 / 100.0 rather than i / 10.0: the header labels and the quantiles use this value.
double percentileOf(int i) {
    return static_cast<double>(i) * 10.0 / 100.0;
}

void printLatensySamplesHeader(FILE* resultOutputFile) {
    for (const uint8_t q : latencyTypes) {
        const char* name = queryTypes[q];
        fprintf(resultOutputFile, "%s latency samples taken,", name);
        fprintf(resultOutputFile, "%s latency mean,", name);
        fprintf(resultOutputFile, "%s latency median,", name);
        for (int i = 1; i <= 10; ++i)
            fprintf(resultOutputFile, "%s latency %2.1fth,", name, 100.0 * percentileOf(i));
    }
}

void printStatistics(FILE* file, double* latencySamples, size_t numSamples) {
    // The mean is taken over the sorted values, so its rounding does not depend on which worker
    // took which sample.
    gsl_sort(latencySamples, 1, numSamples);
    const double resMean = gsl_stats_mean(latencySamples, 1, numSamples);
    const double resMedian = gsl_stats_median_from_sorted_data(latencySamples, 1, numSamples);
    fprintf(file, "%lu,", static_cast<unsigned long>(numSamples));
    printSeconds(file, resMean);
    printSeconds(file, resMedian);
    for (int i = 1; i <= 10; ++i)
        printSeconds(file, gsl_stats_quantile_from_sorted_data(latencySamples, 1, numSamples,
                                                               percentileOf(i)));
}

// The type's samples of the first currentNumThreads workers, worker 0's first, each worker's in
// stored order, in a new array of numSamples; null when memory runs out.
double* poolSamples(const threadParam_t* tp, int currentNumThreads, uint8_t q, size_t numSamples) {
    auto* latencySamples = static_cast<double*>(malloc(numSamples * sizeof(double)));
    if (latencySamples == nullptr) return nullptr;
    size_t pooled = 0;
    for (int i = 0; i < currentNumThreads; ++i) {
        const latensySamples_t* worker = tp[i].LatencySamples;
        const uint32_t count = worker->numSamples[q];
        if (count == 0) continue;
        memcpy(latencySamples + pooled, worker->samples[q], count * sizeof(double));
        pooled += count;
    }
    return latencySamples;
}

void printLatensySamplesResult(FILE* resultOutputFile, const threadParam_t* tp,
                               int currentNumThreads) {
    for (const uint8_t q : latencyTypes) {
        // Summed wide, so the pooled copy always has room for every count it is filled with.
        size_t numSamples = 0;
        for (int i = 0; i < currentNumThreads; ++i)
            numSamples += tp[i].LatencySamples->numSamples[q];
        double* latencySamples =
            numSamples > 0 ? poolSamples(tp, currentNumThreads, q, numSamples) : nullptr;
        if (latencySamples == nullptr) {
            // Without a copy the row is still completed, so the sample's other measurements stay.
            if (numSamples > 0)
                fprintf(stderr, "not enough memory to pool %zu %s latency samples\n", numSamples,
                        queryTypes[q]);
            for (int cell = 0; cell < latencyCellsPerType; ++cell)
                fprintf(resultOutputFile, "%d,", -1);
            continue;
        }
        printStatistics(resultOutputFile, latencySamples, numSamples);
        free(latencySamples);
    }
}

// Out-of-range rates saturate instead of meeting an undefined conversion.
int32_t truncatedRate(double rate) {
    if (std::isnan(rate)) return 0;
    if (rate <= -2147483649.0) return INT32_MIN;
    if (rate >= 2147483648.0) return INT32_MAX;
    return static_cast<int32_t>(rate);
}

// The phase's energy as joules per operation; -1 when there was no operation to share it.
double joulePerOperation(uint64_t energyUJ, uint32_t operations) {
    if (operations == 0) return -1.0;
    return static_cast<double>(energyUJ) / 1e6 / static_cast<double>(operations);
}

}  // namespace

extern "C" void ReserveResultFile(const char* Inputfile, const char* ResultPath,
                                  const char* LoadTrace) {
    if (Inputfile == nullptr) return;
    formatResultFileName(Inputfile, ResultPath);
    reservedLoadTrace = LoadTrace;
    reservedDescriptor = claimResultFile(resultFileName, false, LoadTrace, Inputfile);
}

extern "C" FILE* InitResultFile(const char* Inputfile, const char* ResultPath) {
    formatResultFileName(Inputfile, ResultPath);
    int descriptor = reservedDescriptor;
    reservedDescriptor = -1;
    if (descriptor < 0)
        descriptor = claimResultFile(resultFileName, true, reservedLoadTrace, Inputfile);
    if (descriptor < 0) stopCannotOpen(ResultPath);
    // Emptied only now that the file is this run's alone.
    if (ftruncate(descriptor, 0) != 0) {
        reportUnwritten();
        exit(1);
    }
    FILE* resultOutputFile = fdopen(descriptor, "w");
    if (resultOutputFile == nullptr) stopCannotOpen(ResultPath);
    completeRowsEnd = 0;
    for (const char* cell : fixedHeaderCells) fputs(cell, resultOutputFile);
    printLatensySamplesHeader(resultOutputFile);
    fputc('\n', resultOutputFile);
    // In the file before anything is measured, so a run stopped early still leaves it.
    if (fflush(resultOutputFile) != 0 || ferror(resultOutputFile)) stopUnwritten(resultOutputFile);
    completeRowsEnd = ftello(resultOutputFile);
    return resultOutputFile;
}

extern "C" void CompileResult(FILE* resultOutputFile, const char* runTraceFileName,
                              const results_t* results, const threadParam_t* tp,
                              int durationSeconds) {
    char buffer[componentBytes];
    const char* workload = workloadName(runTraceFileName, buffer);

    const int n = results->currentNumThreads;
    double resTargetRate = 0.0, resAvgRunTime = 0.0, resAvgSleepTime = 0.0;
    uint32_t numExecutedQueries = 0;
    for (int i = 0; i < n; ++i) {
        resTargetRate += results->queriesPerThreadPerSec;
        resAvgRunTime += tp[i].totalTime / n;
        resAvgSleepTime += tp[i].sleepTime / n;
        numExecutedQueries += static_cast<uint32_t>(tp[i].numExecutedQueries);
    }
    const uint32_t totalNumRecord = static_cast<uint32_t>(results->totalNumRecord);
    // Signed 32-bit arithmetic that wraps: formed unsigned, where wrapping is defined.
    const int32_t targetRateAdjusted =
        static_cast<int32_t>(static_cast<uint32_t>(truncatedRate(results->queriesPerThreadPerSec)) *
                             static_cast<uint32_t>(n));

    FILE* f = resultOutputFile;
    fprintf(f, "%s,", BackendName);
    fprintf(f, "%s,", workload);
    fprintf(f, "%d,", results->configID);
    fprintf(f, "%d,", n);
    fprintf(f, "%u,", totalNumRecord);
    printSeconds(f, results->totalLoadTime);
    fprintf(f, "%lu,", static_cast<unsigned long>(results->totalLoadEnergyUJ));
    printSeconds(f, static_cast<double>(results->totalNumRecord) / results->totalLoadTime);
    printSeconds(f, joulePerOperation(results->totalLoadEnergyUJ, totalNumRecord));
    fprintf(f, "%u,", static_cast<uint32_t>(results->totalNumOperation));
    fprintf(f, "%u,", numExecutedQueries);
    printSeconds(f, resTargetRate);
    fprintf(f, "%d,", targetRateAdjusted);
    fprintf(f, "%u,", static_cast<uint32_t>(durationSeconds));
    printSeconds(f, results->totalRunTime);
    printSeconds(f, resAvgRunTime);
    printSeconds(f, resAvgSleepTime);
    fprintf(f, "%lu,", static_cast<unsigned long>(results->resIdlePowerUse));
    fprintf(f, "%lu,", static_cast<unsigned long>(results->totalRunEnergyUJ));
    printSeconds(f, static_cast<double>(numExecutedQueries) / results->totalRunTime);
    printSeconds(f, joulePerOperation(results->totalRunEnergyUJ, numExecutedQueries));
    printLatensySamplesResult(f, tp, n);
    fputc('\n', f);
    // The error indicator also catches a write that failed before the flush.
    if (fflush(f) != 0 || ferror(f)) stopUnwritten(f);
    completeRowsEnd = ftello(f);
}

extern "C" void reportDroppedLatencySamples(const threadParam_t* tp, int currentNumThreads,
                                            int configID, int sample) {
    // Composed first and written at once, so the line reaches standard error whole.
    char line[256];
    int length = snprintf(line, sizeof line,
                          "ConfigID %d, sample %d: latency samples not kept, their arrays full:",
                          configID, sample);
    bool anyDropped = false;
    for (const uint8_t q : latencyTypes) {
        unsigned long long dropped = 0;
        for (int i = 0; i < currentNumThreads; ++i) dropped += tp[i].LatencySamples->numDropped[q];
        if (dropped == 0) continue;
        // At most three counts of 20 digits after the prefix: the line has room for them.
        length += snprintf(line + length, sizeof line - static_cast<size_t>(length), "%s%llu %s",
                           anyDropped ? ", " : " ", dropped, queryTypes[q]);
        anyDropped = true;
    }
    if (anyDropped) fprintf(stderr, "%s\n", line);
}

extern "C" void CloseResultFile(FILE* resultOutputFile) {
    // Flushed before the close, while the descriptor that a failure is cut through still exists.
    if (fflush(resultOutputFile) != 0 || ferror(resultOutputFile)) stopUnwritten(resultOutputFile);
    // Every byte has reached the file whole; only the close itself can fail now.
    if (fclose(resultOutputFile) != 0) {
        reportUnwritten();
        exit(1);
    }
}
