/*
 * Checks that Tuning::Set stores each positive finite multiplier as given and replaces zero,
 * negative, NaN or infinite ones with exactly 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/Tuning.h"

namespace tw {
namespace {

TEST(TuningTest, RemoteValuesApplyWhenPositiveElseRestoreExactlyOne) {
    Tuning::Set(1.5f, 0.8f, 2.0f);
    EXPECT_EQ(Tuning::SpinMul, 1.5f);
    EXPECT_EQ(Tuning::BounceMul, 0.8f);
    EXPECT_EQ(Tuning::DriftMul, 2.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {0.0f, -0.0f, -1.0f, -1e-6f, nan, inf, -inf};
    for (float v : bad) {
        // Valid values go in first, so reading 1 afterwards proves a reset, not a leftover.
        Tuning::Set(1.5f, 0.8f, 2.0f);
        Tuning::Set(v, v, v);
        EXPECT_EQ(Tuning::SpinMul, 1.0f) << v;
        EXPECT_EQ(Tuning::BounceMul, 1.0f) << v;
        EXPECT_EQ(Tuning::DriftMul, 1.0f) << v;
    }
    // Each multiplier on its own.
    Tuning::Set(0, 3, -2);
    EXPECT_EQ(Tuning::SpinMul, 1.0f);
    EXPECT_EQ(Tuning::BounceMul, 3.0f);
    EXPECT_EQ(Tuning::DriftMul, 1.0f);
    // The multipliers are static, so put them back to 1 for later tests.
    Tuning::Set(0, 0, 0);
}

}  // namespace
}  // namespace tw
