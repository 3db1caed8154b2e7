// A load/run trace pair written into a fresh folder, which also takes the result file, and the
// command line that runs a program on them.
#ifndef TARNWELL_TRACE_FILES_H
#define TARNWELL_TRACE_FILES_H

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tracegen_lib.h"

// spec with run records of reads only: every query the same cheap call, so a long run phase is
// paced, not store-bound.
TraceSpec readsOnly(TraceSpec spec);

struct TraceFiles {
    TempDir dir;
    std::string load = dir.file("wl_LOAD.bin"), run = dir.file("wl_RUN.bin");

    explicit TraceFiles(const TracePair& pair);
    explicit TraceFiles(const TraceSpec& spec, Variant variant = Variant::none);
    // Where a program that links the backend of that name writes its rows with the prefix that
    // argv passes.
    std::string resultPath(const std::string& backend = "DUMMY") const {
        return dir.path() + "/trace:wl_RUN.bin_KV:" + backend + ".csv";
    }
    // binary -l load -r run -o dir/, then the options.
    std::vector<std::string> argv(const std::string& binary,
                                  const std::vector<std::string>& options) const;
};

#endif
