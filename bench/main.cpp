// The benchmark program: Google Benchmark's own flags, and --smoke for the smallest sizes. The
// runs are reported on standard error as they end, the table of figures on standard output.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstring>
#include <iostream>

#include "figure_table.h"
#include "fixture.h"
#include "phase.h"

int main(int argc, char** argv) {
    int kept = 1;
    for (int a = 1; a < argc; ++a) {
        if (strcmp(argv[a], "--smoke") == 0) {
            bench::chooseSmokeSizes();
        } else {
            argv[kept++] = argv[a];
        }
    }
    argc = kept;
    // The duration timer ends a run phase with SIGUSR1, as in the program.
    signal(SIGUSR1, stoppRun);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::FigureTable table;
    table.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    table.print(std::cout);
    benchmark::Shutdown();
    return 0;
}
