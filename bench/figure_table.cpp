// The table of the five figures: which runs and counters each line compares, in which unit,
// and the target of their ratio.
#include "figure_table.h"

#include <cmath>
#include <cstdio>

namespace bench {
namespace {

// Selects the conversion in shown() and the label in unitName(). nsPerRecord turns a rate into a
// time, so its rows bound the ratio from above, while the rows of rates mostly bound it from
// below.
enum class Unit { nsPerRecord, millionsPerSecond, megabytesPerSecond, megabytes };

// A counter of a run, by the run's name.
struct Side {
    // Must equal the key that ReportRuns builds, the function name plus "/" and any arguments, as
    // in "loadPhase/threads:2"; otherwise the figure prints as "not measured".
    const char* run;
    const char* counter;
};

struct Row {
    const char* figure;
    Side measured;
    Side reference;
    const char* referenceName;
    Unit unit;
    // Both ends are inclusive; a low of 0 or a high of none leaves that side open.
    double low, high;  // the ratio's target range
};

constexpr double none = HUGE_VAL;

const Row rows[] = {
    {"1 executor, reads", {"executor/reads", "fastest_per_second"}, {"bareWalk/reads", "fastest_per_second"}, "bare walk",
     Unit::nsPerRecord, 0, 1.25},
    {"1 executor, reads+updates", {"executor/readUpdate", "fastest_per_second"},
     {"bareWalk/readUpdate", "fastest_per_second"}, "bare walk", Unit::nsPerRecord, 0, 1.25},
    {"2 timed query", {"timedQuery", "fastest_per_second"}, {"clockPair", "fastest_per_second"}, "2 clock reads",
     Unit::nsPerRecord, 0, 1.25},
    {"3 load phase, 1 thread", {"loadPhase/threads:1", "fastest_per_second"},
     {"loadPhase/threads:1", "walk_fastest_per_second"}, "bare walk", Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 2 threads", {"loadPhase/threads:2", "fastest_per_second"},
     {"loadPhase/threads:2", "walk_fastest_per_second"}, "bare walk", Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 4 threads", {"loadPhase/threads:4", "fastest_per_second"},
     {"loadPhase/threads:4", "walk_fastest_per_second"}, "bare walk", Unit::millionsPerSecond, 0.8, none},
    {"3 load phase, 8 threads", {"loadPhase/threads:8", "fastest_per_second"},
     {"loadPhase/threads:8", "walk_fastest_per_second"}, "bare walk", Unit::millionsPerSecond, 0.8, none},
    {"4 trace loading", {"traceLoading", "fastest_per_second"}, {"plainRead", "fastest_per_second"}, "plain read",
     Unit::megabytesPerSecond, 0.8, none},
    {"4 loader peak memory", {"loaderPeakMemory", "peak_bytes"},
     {"loaderPeakMemory", "held_bytes"}, "bodies+samples", Unit::megabytes, 0, 1.1},
    {"5 paced rate", {"pacedRunPhase", "executed_ops_per_s"}, {"pacedRunPhase", "target_ops_per_s"}, "target",
     Unit::millionsPerSecond, 0.995, 1.005},
    {"5 run worker saturation", {"runWorkerSaturation", "ops_per_s"},
     {"executor/reads", "fastest_per_second"}, "executor", Unit::millionsPerSecond, 0.8, none},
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

// Counters hold plain rates or bytes. An executor at 4e8 records per second shows as 1e9 / 4e8 =
// 2.5 ns and a bare walk at 5e8 as 2 ns, so their ratio is 1.25; the other units only divide by a
// million, which leaves the ratio as it was.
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
    // The open upper end is tested first, since printing it as a number would give "inf". A
    // two-sided range gets three decimals because 0.995 and 1.005 need them.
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
        // Aggregates such as the mean share the run name of their repetitions and would mix with
        // them under one key.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        std::map<std::string, double>& kept = highest_[name];
        for (const auto& [counter, value] : run.counters) {
            const auto found = kept.find(counter);
            // The first value is stored whatever its sign; comparing against a default of 0 would
            // lose a negative one. Each counter is kept on its own, so two counters of one
            // benchmark may stem from different repetitions.
            if (found == kept.end() || value.value > found->second) kept[counter] = value.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void FigureTable::print(std::ostream& out) const {
    // Looks up with find because print is const and a missing run must not gain an entry; on
    // false, result is left untouched.
    const auto value = [this](const Side& side, double& result) {
        const auto run = highest_.find(side.run);
        if (run == highest_.end()) return false;
        const auto counter = run->second.find(side.counter);
        if (counter == run->second.end()) return false;
        result = counter->second;
        return true;
    };
    char line[160];
    snprintf(line, sizeof line, "%-26s %16s   %-30s %7s  %s\n", "figure", "measured", "reference", "ratio", "target");
    out << line;
    for (const Row& row : rows) {
        double measured = 0, reference = 0;
        // Either side may be missing, for instance when a filter flag left its benchmark out; the
        // remaining figures still print.
        if (!value(row.measured, measured) || !value(row.reference, reference)) {
            snprintf(line, sizeof line, "%-26s %16s\n", row.figure, "not measured");
            out << line;
            continue;
        }
        const double a = shown(row.unit, measured), b = shown(row.unit, reference);
        const double ratio = a / b;
        // Judged on the unrounded ratio: 1.2504 against a limit of 1.25 prints as 1.250 and yet is
        // MISSED. A NaN from 0 / 0 fails both comparisons and is MISSED too.
        const bool met = ratio >= row.low && ratio <= row.high;
        char referenceText[64];
        // Joined into one string first, so that number, unit and name are padded as a single
        // column.
        snprintf(referenceText, sizeof referenceText, "%.3f %s %s", b, unitName(row.unit), row.referenceName);
        snprintf(line, sizeof line, "%-26s %10.3f %-5s   %-30s %7.3f  %-12s %s\n", row.figure, a, unitName(row.unit),
                 referenceText, ratio, targetText(row).c_str(), met ? "met" : "MISSED");
        out << line;
    }
}

}  // namespace bench
