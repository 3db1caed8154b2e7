// The reporter of the benchmark program: the console lines of every run, and at the end one
// table of the five figures, each beside the reference measured in the same run.
#ifndef TARNWELL_BENCH_FIGURE_TABLE_H
#define TARNWELL_BENCH_FIGURE_TABLE_H

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

class FigureTable : public benchmark::ConsoleReporter {
   public:
    FigureTable() : benchmark::ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    // One line per figure; a figure whose runs are missing says so in place of its numbers.
    void print(std::ostream& out) const;

   private:
    // Of the repetitions of a benchmark, the highest value of each counter: interference only
    // lowers a rate, and a peak of memory is kept at its worst.
    std::map<std::string, std::map<std::string, double>> highest_;
};

}  // namespace bench

#endif
