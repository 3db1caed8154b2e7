// Command line: getopt over the six options and -h, then the checks in their fixed order.
#include "options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "benchmark.h"

namespace {

// Snapshot of the numeric settings that the usage text quotes. It is taken before parsing starts,
// so "-d 5 -h" still prints the compiled-in duration and not 5.
struct Defaults {
    int durationSeconds;
    int minNumThreads;
    int maxNumThreads;
};

void usage(const char* binName, const Defaults& d) {
    printf("Usage\n");
    printf("%s -l loadtrace -r runtrace [-o prefix] [-d seconds] [-t threads] [-m threads] [-h]\n",
           binName);
    printf("  -l loadtrace  load trace, whose records fill the store\n");
    printf("  -r runtrace   run trace, replayed by every worker\n");
    printf("  -o prefix     prefix of the result file name, no \"/\" added (default \"Results/\")\n");
    printf("  -d seconds    run-phase duration; negative: until the trace is used up (default %d)\n",
           d.durationSeconds);
    printf("  -t threads    first worker-thread count (default %d)\n", d.minNumThreads);
    printf("  -m threads    last worker-thread count (default %d)\n", d.maxNumThreads);
    printf("  -h            print this text and exit\n");
    printf("\n");
}

[[noreturn]] void failCheck(const char* message) {
    perror(message);
    exit(1);
}

}  // namespace

extern "C" int optionToInt(const char* text) {
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r')) ++c;
    bool negative = false;
    // The comparison sees the sign character before the increment steps past it; a second sign is
    // then no digit, so "--5" gives 0.
    if (*c == '+' || *c == '-') negative = *c++ == '-';
    long long value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        // The bound is 2147483648, the magnitude of INT_MIN, so "-2147483648" is still read in
        // full. Stopping at the first larger value keeps it at 21474836489 or less, so no digit
        // string, however long, overflows the 64-bit value.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturates below
    }
    // The sign is applied before clamping, so each side saturates at its own end: "-3000000000"
    // gives INT_MIN and "3000000000" gives INT_MAX.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

extern "C" void readOptions(int argc, char** argv) {
    // Nothing has written the settings yet, so they still hold the compiled-in defaults.
    const Defaults defaults{DurationSeconds, MinNumThreads, MaxNumThreads};
    int option;
    while ((option = getopt(argc, argv, "r:l:o:d:t:m:h")) != -1) {
        switch (option) {
            case 'r': RunTraceFileName = optarg; break;
            case 'l': LoadTraceFileName = optarg; break;
            case 'o': ResultOutputFolder = optarg; break;
            case 'd': DurationSeconds = optionToInt(optarg); break;
            case 't': MinNumThreads = optionToInt(optarg); break;
            case 'm': MaxNumThreads = optionToInt(optarg); break;
            case 'h':
                usage(argv[0], defaults);
                exit(0);
            default:
                usage(argv[0], defaults);
                exit(-1);
        }
    }
    // Nothing reads an operand, so one left by a typo ("- m 3") would silently run another sweep.
    for (int operand = optind; operand < argc; ++operand)
        fprintf(stderr, "operand \"%s\" ignored: it is not an option\n", argv[operand]);
}

// Must run after readOptions and before main sizes its arrays. The first two checks together give
// 1 <= MinNumThreads <= MaxNumThreads; main's sweep relies on that, because it counts up and stops
// only on equality with MaxNumThreads.
extern "C" void checkSettings(void) {
    if (MinNumThreads <= 0) failCheck("error number of treads(-t) less 1 ");
    if (MinNumThreads > MaxNumThreads)
        failCheck("error number of treads(-t) must be less or equal to the max number of threads(-m) ");
    if (latencySampleInterval <= 0) failCheck("latencySampleInterval can not be less then 1");
    if (IntervalMS <= 0) failCheck("intervalMS can not be less then 1");
    if (OpsPerSecStart == 0) failCheck("opsPerSecStart can not be less then 1");
    // With a step of 0, main would repeat the same rate for as long as its workers still report
    // sleep time.
    if (OpsPerSecIncreasePerConfig == 0) failCheck("opsPerSecInterval can not be less then 1");
}
