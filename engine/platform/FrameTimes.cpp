/*
 * Records frame times with one append each and works out the mean, maxima and percentiles afresh
 * on request by walking the list. Queries leave the frames in arrival order, so they may be mixed
 * freely with Add. Without frames they give 0.
 */
#include "engine/platform/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace tw {

void FrameTimes::Add(double startSeconds, double ms) {
    frames.push_back({startSeconds, ms});
}

double FrameTimes::Mean() const {
    if (frames.empty()) return 0;
    double sum = 0;
    for (const Frame& f : frames) sum += f.ms;
    return sum / static_cast<double>(frames.size());
}

double FrameTimes::Max() const {
    double m = 0;
    for (const Frame& f : frames) m = std::max(m, f.ms);
    return m;
}

double FrameTimes::Percentile(double p) const {
    std::vector<double> values;
    values.reserve(frames.size());
    for (const Frame& f : frames) values.push_back(f.ms);
    return Percentile(std::move(values), p);
}

double FrameTimes::Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    if (!(p > 0)) return values.front();  // also NaN
    if (p >= 100) return values.back();
    // Ranks run from 0 to size - 1. For the 50th of 10, 20, 30, 40 the rank is 1.5, so lo is 1, t
    // is 0.5 and the result 25.
    double rank = p / 100.0 * static_cast<double>(values.size() - 1);
    auto lo = static_cast<size_t>(std::floor(rank));
    // With a single value lo + 1 would point past the end.
    size_t hi = std::min(lo + 1, values.size() - 1);
    double t = rank - static_cast<double>(lo);
    return values[lo] + (values[hi] - values[lo]) * t;
}

double FrameTimes::MaxAfter(double seconds) const {
    double m = 0;
    for (const Frame& f : frames)
        if (f.start >= seconds) m = std::max(m, f.ms);
    return m;
}

}  // namespace tw
