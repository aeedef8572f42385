#pragma once
// Frame times of a run and their spread: the mean hides the hitches a player feels, so the
// statistics keep every frame and report percentiles and the worst frame once the start-up
// (the first second of real time) is over.
#include <vector>

namespace tw {

class FrameTimes {
public:
    /// One frame that began at startSeconds of real time (from the run's start) and took ms.
    void Add(double startSeconds, double ms);

    int Count() const { return static_cast<int>(frames.size()); }
    double Mean() const;
    double Max() const;
    /// The p-th percentile (0..100) with linear interpolation between the closest ranks, so
    /// the 50th of an even count is the mean of the middle two; 0 without frames.
    double Percentile(double p) const;
    /// The worst frame that began after the first second; 0 when none did.
    double MaxAfter(double seconds = 1.0) const;

    static double Percentile(std::vector<double> values, double p);

private:
    struct Frame {
        double start, ms;
    };
    std::vector<Frame> frames;
};

}  // namespace tw
