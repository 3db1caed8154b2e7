#include "latency_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double quantileOfSorted(const std::vector<double>& sorted, double p) {
    const double position = p * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(position));
    if (below + 1 >= sorted.size()) return sorted.back();
    const double share = position - static_cast<double>(below);
    return (1 - share) * sorted[below] + share * sorted[below + 1];
}

}  // namespace

LatencyStatistics statisticsOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    LatencyStatistics s;
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    const size_t half = values.size() / 2;
    s.median = values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
    for (size_t i = 0; i < s.quantiles.size(); ++i)
        s.quantiles[i] = quantileOfSorted(values, static_cast<double>(i + 1) / 10);
    return s;
}
