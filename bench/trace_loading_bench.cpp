// Figure 4: megabytes per second of loading a trace pair of about 500 MB a file, beside one
// plain read of the same files; and the peak resident memory of a process that loads them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "fixture.h"

namespace {

// Load records are inserts of 1 + 23 + 100 bytes; run records reads and updates half and half.
constexpr uint64_t loadRecordBytes = 124;
constexpr uint64_t runRecordBytes = (24 + 124) / 2;

// The pair in a fresh directory under the system's temporary one, removed at exit.
class TracePairFiles {
   public:
    TracePairFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwell-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        load_ = dir_ + "/load.bin";
        run_ = dir_ + "/run.bin";
        const uint64_t bytes = bench::sizes().traceFileBytes;
        bench::Trace run = bench::runTrace(bench::Mix::readUpdate, bytes / runRecordBytes);
        bench::Trace load = bench::loadTrace(bytes / loadRecordBytes);
        // Both files of a pair carry the same header.
        run.header.recordcount = load.header.recordcount;
        load.header = run.header;
        write(load_, load);
        write(run_, run);
        bytes_ = 2 * sizeof(traceConfig_t) + load.body.size() + run.body.size();
    }
    ~TracePairFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TracePairFiles(const TracePairFiles&) = delete;
    TracePairFiles& operator=(const TracePairFiles&) = delete;

    const std::string& load() const { return load_; }
    const std::string& run() const { return run_; }
    uint64_t bytes() const { return bytes_; }

   private:
    static void write(const std::string& path, const bench::Trace& trace) {
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr) throw std::runtime_error("cannot create " + path);
        const bool written = fwrite(&trace.header, sizeof trace.header, 1, file) == 1 &&
                             fwrite(trace.body.data(), 1, trace.body.size(), file) == trace.body.size();
        if (fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
    }

    std::string dir_, load_, run_;
    uint64_t bytes_ = 0;
};

const TracePairFiles& files() {
    static const TracePairFiles pair;
    return pair;
}

// The loader's progress lines go to /dev/null while it is timed over and over.
class QuietStdout {
   public:
    QuietStdout() : saved_(dup(STDOUT_FILENO)) {
        fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

   private:
    int saved_;
};

void traceLoading(benchmark::State& state) {
    const TracePairFiles& pair = files();
    QuietStdout quiet;
    bench::Fastest fastest;
    for (auto _ : state) {
        traceConfig_t header;
        char* loadQueries = nullptr;
        char* runQueries = nullptr;
        fastest.iteration(state, bench::secondsOf([&] {
            loadTraceAndTraceConfig(&header, pair.load().c_str(), pair.run().c_str(), loadQueries, runQueries);
        }));
        free(loadQueries);
        free(runQueries);
    }
    fastest.report(state, static_cast<double>(pair.bytes()));
}

// A whole file into a new block with as few read calls as the system allows.
char* plainRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) throw std::runtime_error("cannot open " + path);
    const size_t size = static_cast<size_t>(status.st_size);
    char* block = static_cast<char*>(malloc(size));
    if (block == nullptr) throw std::runtime_error("out of memory");
    for (size_t done = 0; done < size;) {
        const ssize_t got = read(fd, block + done, size - done);
        if (got <= 0) throw std::runtime_error("cannot read " + path);
        done += static_cast<size_t>(got);
    }
    close(fd);
    return block;
}

void plainRead(benchmark::State& state) {
    const TracePairFiles& pair = files();
    bench::Fastest fastest;
    for (auto _ : state) {
        char* load = nullptr;
        char* run = nullptr;
        fastest.iteration(state, bench::secondsOf([&] {
            load = plainRead(pair.load());
            run = plainRead(pair.run());
        }));
        free(load);
        free(run);
    }
    fastest.report(state, static_cast<double>(pair.bytes()));
}

// The probe starts up as the program does up to its sweep, in a process of its own, and reports
// its peak resident memory beside the bodies and sample containers it holds.
void loaderPeakMemory(benchmark::State& state) {
    const TracePairFiles& pair = files();
    const std::string command =
        std::string("'") + TARNWELL_LOAD_PROBE + "' '" + pair.load() + "' '" + pair.run() + "'";
    double peak = 0, held = 0;
    for (auto _ : state) {
        FILE* probe = popen(command.c_str(), "r");
        if (probe == nullptr) throw std::runtime_error("cannot start the load probe");
        char line[256];
        while (fgets(line, sizeof line, probe) != nullptr) sscanf(line, "peak %lf held %lf", &peak, &held);
        if (pclose(probe) != 0 || held == 0) state.SkipWithError("the load probe failed");
    }
    state.counters["peak_bytes"] = peak;
    state.counters["held_bytes"] = held;
}

}  // namespace

BENCHMARK(traceLoading)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(plainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(loaderPeakMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
