/*
 * Checks the scene maths helpers against values worked out by hand: rotations, colours, damping,
 * angle differences and small scalar helpers. Angles are in degrees, while hue runs from 0 to 1.
 * Where several answers are equally right, as with Euler angles or quaternion signs, the tests
 * compare the resulting rotation instead of the raw numbers. The tests share no state, just a
 * tolerance and a per-component vector check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Math.h"

namespace tw {
namespace {

constexpr float Eps = 1e-5f;

// A failure is reported at the lines in here, so looping callers add a SCOPED_TRACE to tell which
// case it was.
void ExpectVec(Vec3 got, Vec3 want, float eps = Eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST(MathTest, EulerTurnsAboutZThenXThenY) {
    struct Case {
        Vec3 euler, v, want;
    };
    // In {0, 90, 90} the z turn takes x to y, which the y turn leaves alone. With y first, x would
    // go to -z and stay there, so the case tells the two orders apart.
    const std::vector<Case> cases = {
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  // positive z: counter-clockwise on screen
        // Order matters: z first (x -> y), then x (y -> z), then y (z -> x).
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVec(Euler(c.euler) * c.v, c.want);
        ExpectVec(Euler(c.euler.x, c.euler.y, c.euler.z) * c.v, c.want);
    }
}

TEST(MathTest, ToEulerInvertsEuler) {
    // At x = 90 and 270 the y and z turns share an axis, so many angle triples give the same
    // rotation.
    const Vec3 angles[] = {{0, 0, 0},      {10, 20, 30}, {350, 5, 270}, {45, 200, 100},
                           {300, 330, 15}, {89, 10, 20}, {90, 30, 0},   {270, 0, 0}};
    for (Vec3 a : angles) {
        SCOPED_TRACE(::testing::Message() << a.x << "," << a.y << "," << a.z);
        Vec3 e = ToEuler(Euler(a));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        // Compares rotations, since the angles that come back may differ from those put in.
        EXPECT_LT(Angle(Euler(e), Euler(a)), 0.05f);
    }
    // Away from those poles small angles come back as given, with negative ones wrapped into 0 to
    // 360.
    ExpectVec(ToEuler(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectVec(ToEuler(Euler(-10, 0, 0)), {350, 0, 0}, 1e-3f);
}

TEST(MathTest, ParseHex) {
    const Color c = ParseHex("#5FB4F0");
    EXPECT_FLOAT_EQ(c.r, 95 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 180 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 240 / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(ParseHex("#ffffff"), Color::White());
    EXPECT_EQ(ParseHex("#000000"), Color::Black());
    // Bad input gives transparent black, which alpha tells apart from a real "#000000". Several of
    // these have the right length of seven, so a length check alone would not reject them.
    for (const char* bad : {"", "#", "5FB4F0", "#5FB4F", "#5FB4F00", "#5FB4FG", "# 5FB4F",
                            "#5FB4F0 ", "##5FB4F", "0x5FB4F0"}) {
        EXPECT_EQ(ParseHex(bad), Color(0, 0, 0, 0)) << '"' << bad << '"';
    }
}

TEST(MathTest, SmoothDampConvergesWithoutOvershoot) {
    for (float target : {10.0f, -3.0f}) {
        // SmoothDamp keeps its speed in v between calls, so each value being damped needs its own,
        // starting at 0.
        float x = 0, v = 0;
        for (int i = 0; i < 300; ++i) {
            float before = x;
            x = SmoothDamp(x, target, v, 0.3f, 1 / 60.0f);
            // Monotone toward the target, never past it.
            if (target > 0) {
                ASSERT_GE(x, before);
                ASSERT_LE(x, target);
            } else {
                ASSERT_LE(x, before);
                ASSERT_GE(x, target);
            }
        }
        EXPECT_NEAR(x, target, 1e-3f);
        EXPECT_NEAR(v, 0.0f, 1e-2f);
    }
    // Large steps still do not overshoot.
    float x = 0, v = 0;
    // One step a hundred times the smoothing time.
    x = SmoothDamp(x, 1, v, 0.01f, 1.0f);
    EXPECT_LE(x, 1.0f);
    // The speed limit holds.
    x = 0;
    // Clears the speed left by the large step above.
    v = 0;
    for (int i = 0; i < 10; ++i) {
        float before = x;
        x = SmoothDamp(x, 100, v, 0.1f, 0.1f, 5.0f);
        // At most 5 units a second for 0.1 s, so 0.5 a call, plus room for rounding.
        EXPECT_LE(x - before, 5.0f * 0.1f + 1e-4f);
    }

    Vec3 p(0), pv(0);
    const Vec3 goal(3, -4, 12);
    for (int i = 0; i < 300; ++i) {
        p = SmoothDamp(p, goal, pv, 0.2f, 1 / 60.0f);
        // The goal is 13 from the origin where p starts, so running past it would show as a
        // greater length.
        ASSERT_LE(glm::length(p), glm::length(goal) + 1e-4f);
    }
    ExpectVec(p, goal, 1e-3f);
}

TEST(MathTest, DeltaAngleIsTheShortestSignedTurn) {
    // Results lie above -180 and up to 180, so a half turn either way gives +180. From 0 to 181 is
    // one degree too far and becomes 181 - 360 = -179.
    const std::vector<std::pair<Vec2, float>> cases = {
        {{0, 90}, 90},     {{90, 0}, -90},   {{350, 10}, 20}, {{10, 350}, -20},
        {{0, 180}, 180},   {{0, -180}, 180}, {{0, 540}, 180}, {{-720, 30}, 30},
        {{170, -170}, 20}, {{0, 181}, -179}, {{45, 45}, 0},   {{0, 360}, 0},
    };
    for (auto [from_to, want] : cases)
        EXPECT_NEAR(DeltaAngle(from_to.x, from_to.y), want, 1e-3f)
            << from_to.x << " -> " << from_to.y;
}

TEST(MathTest, HsvRoundTrip) {
    EXPECT_EQ(HSVToRGB(0, 1, 1), Color(1, 0, 0, 1));
    const Color g = HSVToRGB(1 / 3.0f, 1, 1);
    EXPECT_NEAR(g.r, 0, Eps);
    EXPECT_NEAR(g.g, 1, Eps);
    EXPECT_NEAR(g.b, 0, Eps);
    const Color wrapped = HSVToRGB(1.0f, 1, 1);  // hue 1 is hue 0
    EXPECT_NEAR(wrapped.r, 1, Eps);
    EXPECT_NEAR(wrapped.b, 0, Eps);
    // Without saturation the hue has no effect and the value alone gives the grey.
    EXPECT_EQ(HSVToRGB(0.7f, 0, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));

    // Between them these have red, green or blue as the largest channel, and ties. "#FF4F7B" is
    // red with more blue than green, so its hue must wrap round to stay in 0 to 1.
    for (Color c : {ParseHex("#B0FC0D"), ParseHex("#FF4F7B"), ParseHex("#2E7DD7"),
                    ParseHex("#8C8C99"), ParseHex("#FFD3A0"), Color(0.2f, 0.9f, 0.9f)}) {
        float h, s, v;
        RGBToHSV(c, h, s, v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
        Color back = HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.r, Eps);
        EXPECT_NEAR(back.g, c.g, Eps);
        EXPECT_NEAR(back.b, c.b, Eps);
    }
}

TEST(MathTest, LookRotationAndHelpers) {
    ExpectVec(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(LookRotation({1, 0, 0}) * Vec3(0, 1, 0), {0, 1, 0});
    ExpectVec(LookRotation({0, 0, 1}) * Vec3(1, 0, 0), {1, 0, 0});
    // Looking straight up still gives a proper rotation.
    Quat up = LookRotation({0, 1, 0});
    // Here the view direction is parallel to the y axis, so y cannot serve to find the sideways
    // axis.
    ExpectVec(up * Vec3(0, 0, 1), {0, 1, 0});
    EXPECT_NEAR(glm::length(up), 1.0f, Eps);
    // A zero direction gives the identity; this Quat constructor takes w first.
    EXPECT_EQ(LookRotation(Vec3(0)), Quat(1, 0, 0, 0));

    // The axis is not of unit length and must still give a plain quarter turn.
    ExpectVec(AngleAxis(90, {0, 0, 2}) * Vec3(1, 0, 0), {0, 1, 0});
    EXPECT_NEAR(Angle(Euler(0, 0, 10), Euler(0, 0, 70)), 60, 1e-3f);
    // A quaternion and its negative are the same rotation, so the angle is 0, not 360.
    EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), Quat(-1, 0, 0, 0)), 0, 1e-3f);
    EXPECT_FLOAT_EQ(Repeat(370, 360), 10);
    // Unlike fmod, which would keep the sign and give -30.
    EXPECT_FLOAT_EQ(Repeat(-30, 360), 330);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
    // The last move stops at the target instead of reaching 12.
    EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0);
    // The factor is clamped to 1, so this gives 10 and not 20.
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10);
    EXPECT_EQ(Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

}  // namespace
}  // namespace tw
