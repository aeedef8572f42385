// Curves and gradients read over normalised time; the noise field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/particles/ParticleCurve.h"
#include "engine/particles/ParticleGradient.h"
#include "engine/particles/ParticleNoise.h"

namespace tw {
namespace {

// Checks the lookups that turn a particle's normalised age into a number or a colour, and the
// noise field that moves it. Curves and gradients take keys in any order, blend linearly between
// neighbours and hold the end values outside the keys. The noise is sampled along a long path to
// show that it is continuous, bounded and zero for unusable positions.
TEST(ParticleCurveTest, LinearBetweenKeysFlatOutside) {
    ParticleCurve c({{0.5f, 2}, {0, 0}, {1, 1}});  // given out of order
    struct Case {
        float t, v;
    };
    // Time 0.75 is halfway from (0.5, 2) to (1, 1) and gives 1.5. NaN reads as the first key's
    // value.
    for (Case k : {Case{-1, 0}, Case{0, 0}, Case{0.25f, 1}, Case{0.5f, 2}, Case{0.75f, 1.5f},
                   Case{1, 1}, Case{3, 1}, Case{std::nanf(""), 0}})
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.v) << k.t;
    EXPECT_FLOAT_EQ(ParticleCurve(0.3f).Evaluate(0.7f), 0.3f);
    // A curve without keys gives 1, which leaves whatever it multiplies unchanged.
    EXPECT_FLOAT_EQ(ParticleCurve(std::vector<ParticleCurve::Key>{}).Evaluate(0.5f), 1.0f);
}

TEST(ParticleGradientTest, BlendsColourAndAlphaKeysSeparately) {
    ParticleGradient g({{Color(1, 0, 0), 0}, {Color(0, 1, 0), 1}},
                       {{1.0f, 0}, {0.8f, 0.5f}, {0.0f, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.8f);
    // Halfway between alpha 0.8 at 0.5 and alpha 0 at 1. The colour keys have no key at 0.5 and
    // play no part.
    EXPECT_FLOAT_EQ(g.Evaluate(0.75f).a, 0.4f);
    EXPECT_EQ(g.Evaluate(-2), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2), Color(0, 1, 0, 0));
    EXPECT_EQ(ParticleGradient().Evaluate(0.3f), Color::White());
}

TEST(ParticleGradientTest, KeepsAtMostEightKeysOfEachKindClampedAndSorted) {
    std::vector<ParticleGradient::ColorKey> colors;
    std::vector<ParticleGradient::AlphaKey> alphas;
    for (int i = 0; i < 10; ++i) {
        colors.push_back({Color(i / 10.0f, 0, 0), i / 9.0f});
        // Alpha times run backwards from 1, so the stored keys can be in order only if they were
        // sorted.
        alphas.push_back({1.0f, 1.0f - i / 9.0f});
    }
    // A time below 0 is pulled up to 0, so this key still comes first.
    colors[0].Time = -0.5f;
    ParticleGradient g(colors, alphas);
    ASSERT_EQ(g.ColorKeys().size(), 8u);
    ASSERT_EQ(g.AlphaKeys().size(), 8u);
    EXPECT_EQ(g.ColorKeys()[0].Time, 0.0f);
    EXPECT_FLOAT_EQ(g.ColorKeys()[7].Value.r, 0.7f);  // the first eight given survive
    for (size_t i = 1; i < 8; ++i) EXPECT_LE(g.AlphaKeys()[i - 1].Time, g.AlphaKeys()[i].Time);
}

TEST(ParticleNoiseTest, SmoothAcrossCellsBoundedAndStillWhereItCannotBeRead) {
    float lo = 0, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        Vec3 p(i * 0.173f - 1700, std::sin(i * 0.37f) * 40, i * -0.051f);
        Vec3 a = ParticleNoise::Sample(p);
        lo = std::min({lo, a.x, a.y, a.z});
        hi = std::max({hi, a.x, a.y, a.z});
        // A small step gives a small change, on cell borders too.
        Vec3 b = ParticleNoise::Sample(p + Vec3(1e-3f, -1e-3f, 1e-3f));
        ASSERT_LT(glm::length(b - a), 0.02f) << i;
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    // The field must also use a good part of its range; a constant zero would pass the bounds
    // above.
    EXPECT_LT(lo, -0.5f);
    EXPECT_GT(hi, 0.5f);
    // These two points straddle x = 0, where truncating instead of rounding down would merge the
    // cells on both sides.
    Vec3 c = ParticleNoise::Sample({-1e-4f, 2.0f, 0});
    EXPECT_LT(glm::length(ParticleNoise::Sample({1e-4f, 2.0f, 0}) - c), 1e-3f);
    // The last one is finite but lies below the range of a 32-bit integer.
    for (Vec3 bad : {Vec3(std::nanf(""), 0, 0), Vec3(0, Infinity, 0), Vec3(0, 0, -3e9f)})
        EXPECT_EQ(ParticleNoise::Sample(bad), Vec3(0.0f));
}

}  // namespace
}  // namespace tw
