// One line of the benchmark table: what was measured, its baseline, their ratio and the goal.
//
// Every measuring program prints its figures as tab-separated rows on standard
// output; scripts/bench.sh gathers them into one aligned table. ASCII only, so
// the columns line up in any terminal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace pikoran::bench {

enum class Met { Yes, No, NotApplicable };

struct FigureRow {
    std::string figure;    // what is measured
    std::string measured;  // the game's value with its unit
    std::string baseline;  // what it is compared with, or "-"
    std::string ratio;     // measured / baseline, or "-"
    std::string goal;      // the target, or "-"
    Met met = Met::NotApplicable;
};

inline void PrintRow(const FigureRow& row) {
    const char* met = row.met == Met::Yes ? "yes" : row.met == Met::No ? "NO" : "-";
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", row.figure.c_str(), row.measured.c_str(), row.baseline.c_str(),
                row.ratio.c_str(), row.goal.c_str(), met);
    std::fflush(stdout);
}

inline Met MetIf(bool ok) { return ok ? Met::Yes : Met::No; }

// printf into a std::string.
template <typename... Args>
[[nodiscard]] std::string Format(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

[[nodiscard]] inline std::string Ratio(double measured, double baseline) {
    return baseline > 0 ? Format("%.2fx", measured / baseline) : std::string("-");
}

// Median and percentiles of a sample; the sample is taken by value and sorted.
[[nodiscard]] inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least p of the sample at or below it.
    const double rank = std::ceil(p * static_cast<double>(values.size()));
    const auto index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

[[nodiscard]] inline double Median(std::vector<double> values) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace pikoran::bench
