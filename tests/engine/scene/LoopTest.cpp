/*
 * Feeds Loop hand-picked frame times and checks how many fixed steps run and what the static Time
 * clocks then read, both from outside and from within a component's callbacks. Frame time is
 * scaled and gathered until it fills whole fixed steps, and what is left over carries into the
 * next frame. The Time fields are shared by the tests, and a new Loop puts the time scale back to
 * 1, so each test builds its Loop first and changes the settings afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Loop.h"
#include "engine/platform/Time.h"

namespace tw {
namespace {

// Records the clocks as components see them.
class ClockProbe : public Component {
public:
    struct Sample {
        double gameTime, fixedTime;
        float dt;
    };
    // One fixed entry per fixed step, one update entry per frame, so update[n] belongs to frame n.
    std::vector<Sample> fixed, update;
    std::vector<float> unscaled;
    void FixedUpdate() override {
        EXPECT_TRUE(Time::InFixedStep);
        fixed.push_back({Time::GameTime, Time::FixedTime, Time::DeltaTime});
    }
    void Update() override {
        EXPECT_FALSE(Time::InFixedStep);
        update.push_back({Time::GameTime, Time::FixedTime, Time::DeltaTime});
        unscaled.push_back(Time::UnscaledDeltaTime);
    }
};

struct StepCase {
    const char* name;
    float fixedDt;
    float timeScale;
    float frameDt;
    // Its length also sets how many frames the case runs.
    std::vector<int> steps;  // per frame
};

class LoopStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(LoopStepTest, FixedStepsFromTheScaledAccumulator) {
    const StepCase& c = GetParam();
    Loop loop;
    Time::FixedDeltaTime = c.fixedDt;
    Time::TimeScale = c.timeScale;
    std::vector<int> got;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        loop.Frame(c.frameDt);
        got.push_back(loop.StepsLastFrame());
    }
    EXPECT_EQ(got, c.steps);
    int total = 0;
    for (int s : got) total += s;
    // The fixed clock moves in whole steps, so a leftover must not show here. Real time ignores
    // both the scale and the hitch limit: three 2 s frames read 6 s.
    EXPECT_NEAR(Time::FixedTime, total * double(c.fixedDt), 1e-6);
    EXPECT_NEAR(Time::RealTime, c.steps.size() * double(c.frameDt), 1e-6);
}

// FramesOf16ms: 0.016 gives no step, 0.032 one with 0.012 left, then 0.008, 0.004 and 0 are left,
// so the sixth frame again has too little. Hitch: 0.3333 holds 16 steps with 0.0133 left, which
// lifts the next frame to 17.
INSTANTIATE_TEST_SUITE_P(
    Frames, LoopStepTest,
    ::testing::Values(StepCase{"OneStepPerFrame", 0.02f, 1, 0.02f, {1, 1, 1, 1, 1, 1}},
                      StepCase{"SixtyHzFrames", 1 / 60.0f, 1, 1 / 60.0f, {1, 1, 1, 1, 1, 1}},
                      StepCase{"HalfStepFrames", 0.02f, 1, 0.01f, {0, 1, 0, 1, 0, 1}},
                      StepCase{"TwoAndAHalfStepFrames", 0.02f, 1, 0.05f, {2, 3, 2, 3}},
                      StepCase{"FramesOf16ms", 0.02f, 1, 0.016f, {0, 1, 1, 1, 1, 0, 1}},
                      StepCase{"Paused", 0.02f, 0, 0.02f, {0, 0, 0}},
                      // Slow motion shortens the step with the scale: same steps per frame.
                      StepCase{"QuarterSpeed", 0.02f * 0.25f, 0.25f, 0.02f, {1, 1, 1, 1, 1}},
                      StepCase{"SlowMotion", 0.02f * 0.3f, 0.3f, 0.02f, {1, 1, 1, 1, 1}},
                      // A long hitch feeds at most a third of a second.
                      StepCase{"Hitch", 0.02f, 1, 2.0f, {16, 17, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopTest, ClocksAsComponentsSeeThem) {
    Loop loop;
    Time::FixedDeltaTime = 0.02f;
    auto* probe = loop.GetScene().Create("clock")->Add<ClockProbe>();
    loop.Frame(0.05f);  // two steps, 0.01 left over
    ASSERT_EQ(probe->fixed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Inside a fixed step GameTime reads the physics clock, not the frame's end time.
        EXPECT_DOUBLE_EQ(probe->fixed[i].gameTime, probe->fixed[i].fixedTime);
        EXPECT_NEAR(probe->fixed[i].fixedTime, 0.02 * (i + 1), 1e-6);
        EXPECT_FLOAT_EQ(probe->fixed[i].dt, 0.02f);
    }
    ASSERT_EQ(probe->update.size(), 1u);
    EXPECT_NEAR(probe->update[0].gameTime, 0.05, 1e-6);
    EXPECT_NEAR(probe->update[0].fixedTime, 0.04, 1e-6);
    EXPECT_FLOAT_EQ(probe->update[0].dt, 0.05f);

    // Half speed: game time and delta halve, real time does not.
    Time::TimeScale = 0.5f;
    // Half of 0.04 is fed, so game time goes from 0.05 to 0.07.
    loop.Frame(0.04f);
    EXPECT_NEAR(probe->update[1].gameTime, 0.07, 1e-6);
    EXPECT_FLOAT_EQ(probe->update[1].dt, 0.02f);
    EXPECT_FLOAT_EQ(probe->unscaled[1], 0.04f);
    EXPECT_NEAR(Time::RealTime, 0.09, 1e-6);
    EXPECT_EQ(probe->fixed.size(), 3u);  // 0.01 left + 0.02 fed = one step

    // Paused: game time stands, real time runs.
    Time::TimeScale = 0;
    loop.Frame(0.1f);
    EXPECT_NEAR(probe->update[2].gameTime, 0.07, 1e-6);
    EXPECT_FLOAT_EQ(probe->update[2].dt, 0.0f);
    EXPECT_FLOAT_EQ(probe->unscaled[2], 0.1f);
    EXPECT_NEAR(Time::RealTime, 0.19, 1e-6);
    // A paused frame still counts.
    EXPECT_EQ(Time::FrameCount, 3);
}

TEST(LoopTest, GameTimeNeverRunsBehindThePhysicsClock) {
    Loop loop;
    Time::FixedDeltaTime = 0.02f;
    for (int i = 0; i < 500; ++i) {
        // Mixing frames longer and shorter than a step makes the leftover drift through many
        // values.
        loop.Frame(i % 3 == 0 ? 0.021f : 0.013f);
        ASSERT_GE(Time::GameTime + 1e-6, Time::FixedTime) << i;
        ASSERT_LT(Time::GameTime - Time::FixedTime, 0.02 + 1e-6) << i;
    }
}

TEST(LoopTest, BadFrameTimesPassNoTime) {
    Loop loop;
    Time::FixedDeltaTime = 0.02f;
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    // Infinity must not be treated as a long hitch, which would run 16 steps. A NaN added to a
    // clock would stay there for good, hence the exact zero checks below.
    for (float dt : bad) {
        loop.Frame(dt);
        EXPECT_EQ(loop.StepsLastFrame(), 0) << dt;
    }
    EXPECT_EQ(Time::GameTime, 0.0);
    EXPECT_EQ(Time::RealTime, 0.0);
    // The clocks still work afterwards.
    loop.Frame(0.02f);
    EXPECT_EQ(loop.StepsLastFrame(), 1);
    EXPECT_NEAR(Time::GameTime, 0.02, 1e-6);
}

TEST(LoopTest, NewLoopStartsFreshClocks) {
    {
        // The inner scope destroys this loop, with its clocks advanced and its scale changed,
        // before the next one is built.
        Loop loop;
        Time::TimeScale = 0.1f;
        loop.Frame(0.5f);
    }
    Loop loop;
    EXPECT_EQ(Time::GameTime, 0.0);
    EXPECT_EQ(Time::TimeScale, 1.0f);
    EXPECT_EQ(Loop::Current(), &loop);
    EXPECT_EQ(Scene::Current(), &loop.GetScene());
}

}  // namespace
}  // namespace tw
