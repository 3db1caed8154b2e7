// The table of the five figures: which runs and counters each line compares, in which unit,
// and the target of their ratio.
#include "figure_table.h"

#include <cmath>
#include <cstdio>

namespace bench {
namespace {

enum class Unit { nsPerRecord, millionsPerSecond, megabytesPerSecond, megabytes };

struct Side {
    const char* run;
    const char* counter;
    const char* label;
};

struct Row {
    const char* figure;
    Side measured;
    Side reference;
    Unit unit;
    double low, high;  // the ratio's target range
};

constexpr double none = HUGE_VAL;

const Row rows[] = {
    {"1 executor, reads", {"executor/reads", "items_per_second", ""}, {"bareWalk/reads", "items_per_second", "bare walk"},
     Unit::nsPerRecord, 0, 1.25},
    {"1 executor, reads+updates", {"executor/readUpdate", "items_per_second", ""},
     {"bareWalk/readUpdate", "items_per_second", "bare walk"}, Unit::nsPerRecord, 0, 1.25},
    {"2 timed query", {"timedQuery", "items_per_second", ""}, {"clockPair", "items_per_second", "2 clock reads"},
     Unit::nsPerRecord, 0, 1.25},
    {"3 load phase, 1 thread", {"loadPhase/threads:1", "items_per_second", ""},
     {"walkPhase/threads:1", "items_per_second", "bare walk"}, Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 2 threads", {"loadPhase/threads:2", "items_per_second", ""},
     {"walkPhase/threads:2", "items_per_second", "bare walk"}, Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 4 threads", {"loadPhase/threads:4", "items_per_second", ""},
     {"walkPhase/threads:4", "items_per_second", "bare walk"}, Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 8 threads", {"loadPhase/threads:8", "items_per_second", ""},
     {"walkPhase/threads:8", "items_per_second", "bare walk"}, Unit::millionsPerSecond, 0.8, none},
    {"4 trace loading", {"traceLoading", "bytes_per_second", ""}, {"plainRead", "bytes_per_second", "plain read"},
     Unit::megabytesPerSecond, 0.8, none},
    {"4 loader peak memory", {"loaderPeakMemory", "peak_bytes", ""},
     {"loaderPeakMemory", "held_bytes", "bodies+samples"}, Unit::megabytes, 0, 1.1},
    {"5 paced rate", {"pacedRunPhase", "executed_ops_per_s", ""}, {"pacedRunPhase", "target_ops_per_s", "target"},
     Unit::millionsPerSecond, 0.995, 1.005},
    {"5 run worker saturation", {"runWorkerSaturation", "ops_per_s", ""},
     {"executor/reads", "items_per_second", "executor"}, Unit::millionsPerSecond, 0.8, none},
};

const char* unitName(Unit unit) {
    switch (unit) {
        case Unit::nsPerRecord: return "ns/op";
        case Unit::millionsPerSecond: return "M/s";
        case Unit::megabytesPerSecond: return "MB/s";
        case Unit::megabytes: return "MB";
    }
    return "";
}

double shown(Unit unit, double value) {
    switch (unit) {
        case Unit::nsPerRecord: return 1e9 / value;
        case Unit::millionsPerSecond:
        case Unit::megabytesPerSecond:
        case Unit::megabytes: return value / 1e6;
    }
    return value;
}

std::string targetText(const Row& row) {
    char text[32];
    if (row.high == none) {
        snprintf(text, sizeof text, ">= %.2f", row.low);
    } else if (row.low == 0) {
        snprintf(text, sizeof text, "<= %.2f", row.high);
    } else {
        snprintf(text, sizeof text, "%.3f..%.3f", row.low, row.high);
    }
    return text;
}

}  // namespace

void FigureTable::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        const auto rate = [](const benchmark::UserCounters& counters) {
            for (const char* key : {"items_per_second", "bytes_per_second"}) {
                const auto found = counters.find(key);
                if (found != counters.end()) return found->second.value;
            }
            return 0.0;
        };
        const auto kept = best_.find(name);
        if (kept == best_.end() || rate(run.counters) > rate(kept->second)) best_[name] = run.counters;
    }
    ConsoleReporter::ReportRuns(runs);
}

void FigureTable::print(std::ostream& out) const {
    const auto value = [this](const Side& side, double& result) {
        const auto run = best_.find(side.run);
        if (run == best_.end()) return false;
        const auto counter = run->second.find(side.counter);
        if (counter == run->second.end()) return false;
        result = counter->second.value;
        return true;
    };
    char line[160];
    snprintf(line, sizeof line, "%-26s %16s   %-30s %7s  %-12s %s\n", "figure", "measured", "reference", "ratio",
             "target", "");
    out << line;
    for (const Row& row : rows) {
        double measured = 0, reference = 0;
        if (!value(row.measured, measured) || !value(row.reference, reference)) {
            snprintf(line, sizeof line, "%-26s %16s\n", row.figure, "not measured");
            out << line;
            continue;
        }
        const double a = shown(row.unit, measured), b = shown(row.unit, reference);
        const double ratio = a / b;
        const bool met = ratio >= row.low && ratio <= row.high;
        char referenceText[64];
        snprintf(referenceText, sizeof referenceText, "%.3f %s %s", b, unitName(row.unit), row.reference.label);
        snprintf(line, sizeof line, "%-26s %10.3f %-5s   %-30s %7.3f  %-12s %s\n", row.figure, a, unitName(row.unit),
                 referenceText, ratio, targetText(row).c_str(), met ? "met" : "MISSED");
        out << line;
    }
}

}  // namespace bench
