/*
 * Plays made-up frame times into RunQuality and checks which quality level comes out. Three
 * sources compete: a level fixed for the run, the saved setting, and the level measured from frame
 * times when the winning choice is auto. The first test asks Next for the level, the second goes
 * through Apply and reads the pipeline and the global particle scale. The saved setting is shared
 * state, so it has to be written before the frames that should see it.
 */
#include "game/run/RunQuality.h"

#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "game/progress/SaveData.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

constexpr double Budget = 1.0 / 60.0;

class RunQualityTest : public DataDirTest {
protected:
    // Apply writes this global scale, so it goes back to full for whatever test runs next in the
    // same process.
    void TearDown() override { ParticleSystem::EmissionScale = 1.0f; }
    // Ten seconds of frames that each took frame seconds (negative: nothing drawn).
    static int Play(RunQuality& q, double frame, double& t) {
        int level = q.Next(-1, t);
        for (int i = 0; i < 600; ++i) {
            // The clock moves at least one budget a frame, so -1 or 0.1 budgets still give 600 /
            // 60 = 10 s. Frames of 5 budgets take 50 s.
            t += std::max(frame, Budget);
            level = q.Next(frame, t);
        }
        return level;
    }
};

TEST_F(RunQualityTest, TheRunsChoiceOverTheSettingAndTheAutomaticLevelOverFrameTimes) {
    const int start = QualityController().Level();
    // A fixed of -1 leaves the choice to the setting; a frame of -1 means nothing was drawn.
    struct Case {
        const char* name;
        int setting, fixed;
        double frame;
        int level;
    } cases[] = {
        {"high stays high on slow frames", SaveData::QualityHigh, -1, 5 * Budget, Quality::Best},
        {"low stays low on fast frames", SaveData::QualityLow, -1, 0.1 * Budget, Quality::Cheapest},
        {"auto falls on slow frames", SaveData::QualityAuto, -1, 5 * Budget, Quality::Cheapest},
        {"auto climbs on fast frames", SaveData::QualityAuto, -1, 0.05 * Budget, Quality::Best},
        {"auto keeps its start without drawn frames", SaveData::QualityAuto, -1, -1, start},
        {"the run's high beats the setting's low", SaveData::QualityLow, SaveData::QualityHigh,
         5 * Budget, Quality::Best},
        {"the run's low beats the setting's auto", SaveData::QualityAuto, SaveData::QualityLow,
         0.1 * Budget, Quality::Cheapest},
        {"the run's auto beats the setting's high", SaveData::QualityHigh, SaveData::QualityAuto,
         5 * Budget, Quality::Cheapest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData::SetQualityIndex(c.setting);
        RunQuality q(c.fixed);
        double t = 100;
        EXPECT_EQ(Play(q, c.frame, t), c.level);
    }
}

TEST_F(RunQualityTest, ASettingChangedDuringTheRunAppliesToTheNextFrame) {
    RenderPipeline pipeline;
    RunQuality q;
    double t = 0;
    for (int i = 0; i < 600; ++i) q.Apply(pipeline, 5 * Budget, t += 5 * Budget);
    EXPECT_EQ(pipeline.GetQuality(), Quality::Levels[Quality::Cheapest]);
    EXPECT_EQ(ParticleSystem::EmissionScale, Quality::Levels[Quality::Cheapest].Particles);

    SaveData::SetQualityIndex(SaveData::QualityHigh);
    // One frame is enough here, since a fixed level does not wait for measurements.
    q.Apply(pipeline, 5 * Budget, t += 5 * Budget);
    EXPECT_EQ(pipeline.GetQuality(), Quality::Levels[Quality::Best]);
    EXPECT_EQ(ParticleSystem::EmissionScale, 1.0f);

    // Back to auto: it goes on from what it measured, not from the fixed level.
    SaveData::SetQualityIndex(SaveData::QualityAuto);
    q.Apply(pipeline, 5 * Budget, t += 5 * Budget);
    EXPECT_EQ(pipeline.GetQuality(), Quality::Levels[Quality::Cheapest]);
}

}  // namespace
}  // namespace tw
