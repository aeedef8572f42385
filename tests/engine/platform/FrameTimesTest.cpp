/*
 * Feeds frame times with known answers into the statistics and compares percentiles, worst, mean
 * and count. Percentiles are asked both of a filled object and of the static form on a bare list,
 * which must agree. The worst-frame cases depend on each frame's start time, so that a slow
 * start-up can be left out.
 */
#include "engine/platform/FrameTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

TEST(FrameTimes, PercentilesOfKnownLists) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        double p, expected;
    };
    std::vector<double> hundred;  // 1, 2, ..., 100 shuffled by a stride
    // 37 shares no factor with 100, so each value from 1 to 100 comes up once: 1, 38, 75, 12 and
    // so on.
    for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<double>((i * 37) % 100 + 1));
    // The expected values interpolate between sorted neighbours at rank p / 100 * (n - 1), counted
    // from 0. For the spike that is 0.99 * 4 = 3.96, so 10 + 0.96 * 490 = 480.4.
    const Case cases[] = {
        {"empty", {}, 50, 0},
        {"one frame is every percentile", {7}, 99, 7},
        {"odd count median is the middle", {5, 1, 9}, 50, 5},
        {"even count median is the mean of the middle two", {4, 1, 3, 2}, 50, 2.5},
        {"unsorted input", {30, 10, 20}, 50, 20},
        {"between ranks", {10, 20}, 95, 19.5},
        {"95th of 1..100", hundred, 95, 95.05},
        {"99th of 1..100", hundred, 99, 99.01},
        {"0th is the least", {3, 1, 2}, 0, 1},
        {"100th is the worst", {3, 1, 2}, 100, 3},
        {"beyond 100 is the worst", {3, 1, 2}, 250, 3},
        {"a lone spike moves the 99th of a short run", {10, 10, 10, 10, 500}, 99, 480.4},
        {"but not the median", {10, 10, 10, 10, 500}, 50, 10},
    };
    for (const Case& c : cases) {
        FrameTimes t;
        for (size_t i = 0; i < c.ms.size(); ++i) t.Add(static_cast<double>(i) / 60.0, c.ms[i]);
        EXPECT_NEAR(t.Percentile(c.p), c.expected, 1e-9) << c.what;
        EXPECT_NEAR(FrameTimes::Percentile(c.ms, c.p), c.expected, 1e-9) << c.what;
    }
}

TEST(FrameTimes, WorstAfterTheFirstSecondSkipsTheStart) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> frames;  // start s, ms
        double expected;
    };
    const Case cases[] = {
        {"start-up spike ignored", {{0.0, 870}, {0.5, 200}, {1.0, 16}, {1.5, 18}}, 18},
        {"a frame starting at exactly one second counts", {{0.2, 5}, {1.0, 40}, {1.2, 16}}, 40},
        {"a late spike is seen", {{0.0, 300}, {2.0, 16}, {3.0, 95}}, 95},
        {"a run shorter than a second has none", {{0.0, 300}, {0.9, 16}}, 0},
    };
    for (const Case& c : cases) {
        FrameTimes t;
        for (auto [s, ms] : c.frames) t.Add(s, ms);
        EXPECT_DOUBLE_EQ(t.MaxAfter(1.0), c.expected) << c.what;
    }
    FrameTimes t;
    // The same frames gave 18 after the first second; Max and Mean count the start as well, so the
    // mean is 1104 / 4 = 276.
    for (auto [s, ms] : cases[0].frames) t.Add(s, ms);
    EXPECT_DOUBLE_EQ(t.Max(), 870) << "the plain worst keeps the start";
    EXPECT_DOUBLE_EQ(t.Mean(), (870 + 200 + 16 + 18) / 4.0);
    EXPECT_EQ(t.Count(), 4);
}

}  // namespace
}  // namespace tw
