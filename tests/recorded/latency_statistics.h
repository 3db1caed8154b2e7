// The statistics that a row gives of a pooled set of latencies, worked out afresh: mean, median
// and the quantiles at 0.1 to 1.0, each interpolating linearly between neighbouring sorted values.
// Each grows with every value, so the statistics of lower and upper bounds of the values bound
// the statistics of the values themselves.
#ifndef TARNWELL_LATENCY_STATISTICS_H
#define TARNWELL_LATENCY_STATISTICS_H

#include <array>
#include <vector>

struct LatencyStatistics {
    double mean = 0, median = 0;
    std::array<double, 10> quantiles{};  // at 0.1, 0.2, ..., 1.0
};

// values: at least one.
LatencyStatistics statisticsOf(std::vector<double> values);

#endif
