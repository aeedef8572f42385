// The engine's own transcendental functions: as accurate as the C library's (within a unit in
// the last place of glibc's, which these tests run against), and the C library's answers at
// the special points (signed zeros, infinities, NaN, the edges of the domains).
#include "engine/scene/DetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tw {
namespace {

// Both serve as inputs and as expected results below. An expected `Nan` can't be matched with ==,
// since NaN differs even from itself, so the special-point test looks for it with `std::isnan`.
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// Distance in units in the last place; both finite and of one sign, or equal.
int64_t Ulps(float a, float b) {
    // Equality comes first so that +0 and -0 count as distance 0: their sign bits differ, and the
    // sign test below would otherwise report the maximum. It also settles equal infinities.
    if (a == b) return 0;
    int32_t ia, ib;
    // For floats of one sign, neighbouring values have neighbouring bit patterns, so subtracting
    // the patterns as integers counts the representable steps between them: 1.0f is 0x3F800000 and
    // the next float up 0x3F800001, distance 1.
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Patterns of opposite sign give no usable step count, so the largest distance is returned and
    // any bound in these tests fails.
    if ((ia < 0) != (ib < 0)) return std::numeric_limits<int64_t>::max();
    return std::abs(static_cast<int64_t>(ia) - ib);
}
int64_t Ulps(double a, double b) {
    if (a == b) return 0;
    int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if ((ia < 0) != (ib < 0)) return std::numeric_limits<int64_t>::max();
    // The smaller is taken from the larger, and both have the same sign here, so the difference is
    // never negative and can't overflow.
    return ia > ib ? ia - ib : ib - ia;
}

struct Sweep1 {
    const char* name;
    // Each table entry wraps its call in a lambda taking float, which picks the float overload on
    // both sides; `Ulps` then measures in float units, not double ones.
    std::function<float(float)> own, libm;
    float from, to;
};

TEST(DetMath, FloatFunctionsMatchTheCLibraryWithinOneUnit) {
    const std::vector<Sweep1> cases = {
        {"sin", [](float x) { return det::Sin(x); }, [](float x) { return std::sin(x); }, -20, 20},
        {"sin far", [](float x) { return det::Sin(x); }, [](float x) { return std::sin(x); }, -2e5f,
         2e5f},
        {"cos", [](float x) { return det::Cos(x); }, [](float x) { return std::cos(x); }, -20, 20},
        {"cos far", [](float x) { return det::Cos(x); }, [](float x) { return std::cos(x); }, -2e5f,
         2e5f},
        {"tan", [](float x) { return det::Tan(x); }, [](float x) { return std::tan(x); }, -1.5f,
         1.5f},
        {"atan", [](float x) { return det::Atan(x); }, [](float x) { return std::atan(x); }, -50,
         50},
        {"asin", [](float x) { return det::Asin(x); }, [](float x) { return std::asin(x); }, -1, 1},
        {"acos", [](float x) { return det::Acos(x); }, [](float x) { return std::acos(x); }, -1, 1},
        {"exp", [](float x) { return det::Exp(x); }, [](float x) { return std::exp(x); }, -87, 88},
        {"log", [](float x) { return det::Log(x); }, [](float x) { return std::log(x); }, 1e-6f,
         1e6f},
    };
    // An odd count puts a sample on the exact middle of a range: for -20 to 20, i = 100000 gives
    // -20 + 40 * 100000 / 200000 = 0. Both ends are sampled too.
    constexpr int N = 200001;
    for (const Sweep1& c : cases) {
        int64_t worst = 0;
        float at = 0;
        for (int i = 0; i < N; ++i) {
            const float x = c.from + (c.to - c.from) * static_cast<float>(i) / (N - 1);
            const int64_t u = Ulps(c.own(x), c.libm(x));
            // Strictly greater keeps the first input that reached the worst distance, which the
            // failure message then evaluates again.
            if (u > worst) worst = u, at = x;
        }
        EXPECT_LE(worst, 1) << c.name << " at " << at << ": " << c.own(at) << " vs " << c.libm(at);
    }
}

TEST(DetMath, Atan2AndPowMatchTheCLibraryWithinOneUnit) {
    int64_t worstAtan2 = 0, worstPow = 0;
    // The grid spans about ±10.95 in y and ±9.15 in x, so it crosses all four quadrants, both axes
    // and the origin.
    for (int i = -150; i <= 150; ++i)
        for (int j = -150; j <= 150; ++j) {
            const float y = i * 0.073f, x = j * 0.061f;
            worstAtan2 = std::max(worstAtan2, Ulps(det::Atan2(y, x), std::atan2(y, x)));
        }
    // Starting at 1 keeps the base positive (0.025 to 10), so the fractional exponents, up to
    // about ±8.74, have real results.
    for (int i = 1; i <= 400; ++i)
        for (int j = -200; j <= 200; ++j) {
            const float x = i * 0.025f, y = j * 0.0437f;
            worstPow = std::max(worstPow, Ulps(det::Pow(x, y), std::pow(x, y)));
            // Integer powers of negative bases, as Bullet's damping never needs but C has.
            if (j % 10 == 0) {
                // Every tenth j gives a whole exponent from -20 to 20: j = -30 gives k = -3. A
                // fractional one would make the negative base's result NaN, which `Ulps` can't
                // judge.
                const float k = static_cast<float>(j / 10);
                worstPow = std::max(worstPow, Ulps(det::Pow(-x, k), std::pow(-x, k)));
            }
        }
    EXPECT_LE(worstAtan2, 1);
    EXPECT_LE(worstPow, 1);
}

TEST(DetMath, DoubleSineAndCosineAreWithinTwoUnits) {
    // The movers' and swingers' phase is a double of seconds times 2 pi over the period.
    int64_t worst = 0;
    // Runs from -3000 to just past 3000 radians, about 477 turns either way, so reducing large
    // arguments is tested along with the functions themselves.
    for (int i = 0; i <= 400000; ++i) {
        const double x = -3000.0 + i * 0.015000001;
        worst = std::max({worst, Ulps(det::Sin(x), std::sin(x)), Ulps(det::Cos(x), std::cos(x))});
    }
    EXPECT_LE(worst, 2);
}

TEST(DetMath, SpecialPointsAreTheCLibrarys) {
    struct Case {
        std::string what;
        // `libm` holds the expected value: mostly a written constant, and a call to the C library
        // where the answer isn't a simple one.
        float own, libm;
    };
    // Results are compared exactly, so the functions must return the very floats these literals
    // round to.
    const float pi = 3.14159265f, half = 1.57079633f;
    // Signed zeros matter in many rows: atan2(+0, -0) is pi while atan2(+0, +0) is 0. Others sit
    // just past the float range: e^89 is about 4.5e38, above the largest float, and e^-104 is
    // under half the smallest subnormal, so it rounds to 0.
    const std::vector<Case> cases = {
        {"sin(-0)", det::Sin(-0.0f), -0.0f},
        {"cos(0)", det::Cos(0.0f), 1.0f},
        {"sin(inf)", det::Sin(Inf), Nan},
        {"cos(nan)", det::Cos(Nan), Nan},
        {"atan(-0)", det::Atan(-0.0f), -0.0f},
        {"atan(inf)", det::Atan(Inf), half},
        {"atan(-inf)", det::Atan(-Inf), -half},
        {"atan2(+0, +0)", det::Atan2(0.0f, 0.0f), 0.0f},
        {"atan2(-0, +0)", det::Atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(+0, -0)", det::Atan2(0.0f, -0.0f), pi},
        {"atan2(-0, -0)", det::Atan2(-0.0f, -0.0f), -pi},
        {"atan2(+0, -1)", det::Atan2(0.0f, -1.0f), pi},
        {"atan2(-0, -1)", det::Atan2(-0.0f, -1.0f), -pi},
        {"atan2(1, 0)", det::Atan2(1.0f, 0.0f), half},
        {"atan2(-1, -0)", det::Atan2(-1.0f, -0.0f), -half},
        {"atan2(inf, inf)", det::Atan2(Inf, Inf), std::atan2(Inf, Inf)},
        {"atan2(-inf, -inf)", det::Atan2(-Inf, -Inf), std::atan2(-Inf, -Inf)},
        {"atan2(1, -inf)", det::Atan2(1.0f, -Inf), pi},
        {"atan2(-1, inf)", det::Atan2(-1.0f, Inf), -0.0f},
        {"atan2(nan, 1)", det::Atan2(Nan, 1.0f), Nan},
        {"asin(1)", det::Asin(1.0f), half},
        {"asin(-0)", det::Asin(-0.0f), -0.0f},
        {"asin(1.0001)", det::Asin(1.0001f), Nan},
        {"acos(1)", det::Acos(1.0f), 0.0f},
        {"acos(-1)", det::Acos(-1.0f), pi},
        {"exp(0)", det::Exp(0.0f), 1.0f},
        {"exp(89)", det::Exp(89.0f), Inf},
        {"exp(-104)", det::Exp(-104.0f), 0.0f},
        {"exp(-inf)", det::Exp(-Inf), 0.0f},
        {"log(1)", det::Log(1.0f), 0.0f},
        {"log(0)", det::Log(0.0f), -Inf},
        {"log(-1)", det::Log(-1.0f), Nan},
        {"log(inf)", det::Log(Inf), Inf},
        {"log(smallest subnormal)", det::Log(1e-45f), std::log(1e-45f)},
        {"pow(1, nan)", det::Pow(1.0f, Nan), 1.0f},
        {"pow(nan, 0)", det::Pow(Nan, 0.0f), 1.0f},
        {"pow(0.5, 0.0166)", det::Pow(0.5f, 0.0166f), std::pow(0.5f, 0.0166f)},
        {"pow(-2, 3)", det::Pow(-2.0f, 3.0f), -8.0f},
        {"pow(-2, 0.5)", det::Pow(-2.0f, 0.5f), Nan},
        {"pow(-0, -1)", det::Pow(-0.0f, -1.0f), -Inf},
        {"pow(-0, -2)", det::Pow(-0.0f, -2.0f), Inf},
        {"pow(0, 2)", det::Pow(0.0f, 2.0f), 0.0f},
        {"pow(-0, 3)", det::Pow(-0.0f, 3.0f), -0.0f},
        {"pow(-1, inf)", det::Pow(-1.0f, Inf), 1.0f},
        {"pow(0.5, inf)", det::Pow(0.5f, Inf), 0.0f},
        {"pow(2, -inf)", det::Pow(2.0f, -Inf), 0.0f},
        {"pow(-inf, 3)", det::Pow(-Inf, 3.0f), -Inf},
        {"pow(inf, -1)", det::Pow(Inf, -1.0f), 0.0f},
        {"pow(10, 39)", det::Pow(10.0f, 39.0f), Inf},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.libm)) {
            // Any NaN passes, whatever its sign or payload.
            EXPECT_TRUE(std::isnan(c.own)) << c.what << " = " << c.own;
        } else {
            EXPECT_EQ(c.own, c.libm) << c.what;
            // -0.0f == 0.0f holds, so the comparison above would accept a zero of the wrong sign;
            // only this check catches sin(-0) coming back as +0.
            EXPECT_EQ(std::signbit(c.own), std::signbit(c.libm)) << c.what << " sign";
        }
    }
}

}  // namespace
}  // namespace tw
