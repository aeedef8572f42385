// The trampoline's kick and the bed's dip spring, driven by real frames of the loop.
#include <gtest/gtest.h>

#include "engine/Loop.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "game/world/Trampoline.h"

namespace tw {
namespace {

// The bed visual hangs under the trampoline with a rest position away from zero, so a dip that
// overwrote the rest position instead of offsetting it would show. It is not handed over with Init
// here: tests that want the bed to move call Init themselves, and WithoutAVisualNothingMoves
// depends on that.
class TrampolineTest : public ::testing::Test {
protected:
    TrampolineTest() {
        Object* root = loop.GetScene().Create("Trampoline");
        tramp = root->Add<Trampoline>();
        visual = loop.GetScene().Create("MatVisual", root);
        visual->SetLocalPosition(Vec3(0, 0.02f, 0.1f));
    }
    Loop loop;
    Trampoline* tramp;
    Object* visual;
};

TEST_F(TrampolineTest, DefaultsAreTheGamesBounceParameters) {
    EXPECT_EQ(tramp->MinBounce, 9.0f);
    EXPECT_EQ(tramp->MaxBounce, 16.0f);
    EXPECT_EQ(tramp->Boost, 2.5f);
    EXPECT_EQ(tramp->Restitution, 0.9f);
    EXPECT_TRUE(std::isnan(tramp->TargetX));
    EXPECT_FALSE(tramp->IsNet);
}

TEST_F(TrampolineTest, HitKicksTheBedByTheClampedSpeed) {
    // The expected kicks are 0.12 times the speed after clamping it to 2..20: 10 gives 1.2, 0 and
    // -5 give 0.24, 100 gives 2.4.
    struct Case {
        float speed, kick;
    } cases[] = {{0, 0.24f}, {2, 0.24f}, {10, 1.2f}, {20, 2.4f}, {100, 2.4f}, {-5, 0.24f}};
    for (const Case& c : cases) {
        // No frame runs between the hits, so kicks pile up on one velocity and only the difference
        // shows a single one.
        float before = tramp->DipVelocity();
        tramp->Hit(c.speed);
        EXPECT_NEAR(tramp->DipVelocity() - before, c.kick, 1e-6f) << c.speed;
    }
}

TEST_F(TrampolineTest, LongFramesIntegrateAtMostFiftyMilliseconds) {
    tramp->Init(visual);
    tramp->Hit(10);  // dipVel 1.2
    loop.Frame(0.2f);
    // One semi-implicit step of 0.05 s: v = 1.2 + 0.05·(−180·0 − 9·1.2), dip = 0.05·v.
    float v = 1.2f + 0.05f * (-9 * 1.2f);
    // With these numbers v is 0.66 and the dip 0.033, which puts the visual at y = -0.013.
    EXPECT_NEAR(tramp->DipVelocity(), v, 1e-5f);
    EXPECT_NEAR(tramp->Dip(), 0.05f * v, 1e-6f);
    EXPECT_NEAR(visual->LocalPosition().y, 0.02f - 0.05f * v, 1e-6f);
    EXPECT_EQ(visual->LocalPosition().x, 0.0f);
    EXPECT_EQ(visual->LocalPosition().z, 0.1f);
    // Frame after long frame: no overshoot blow-up, the bed settles.
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        loop.Frame(0.2f);
        peak = std::max(peak, std::fabs(tramp->Dip()));
    }
    EXPECT_LT(peak, 0.1f);
    EXPECT_NEAR(tramp->Dip(), 0.0f, 1e-3f);
}

TEST_F(TrampolineTest, BedSpringsBackWithinAboutASecond) {
    tramp->Init(visual);
    tramp->Hit(15);
    float deepest = 0;
    for (int i = 0; i < 60; ++i) {
        loop.Frame(1.0f / 60);
        // The signed dip is compared, so a rebound above the rest height does not count as depth;
        // the final check takes either side.
        deepest = std::max(deepest, tramp->Dip());
    }
    EXPECT_GT(deepest, 0.05f);  // it went down
    EXPECT_LT(std::fabs(tramp->Dip()), 0.1f * deepest);
}

TEST_F(TrampolineTest, WithoutAVisualNothingMoves) {
    tramp->Hit(20);
    loop.Frame(0.1f);
    EXPECT_EQ(tramp->Dip(), 0.0f);
    EXPECT_EQ(visual->LocalPosition(), Vec3(0, 0.02f, 0.1f));
    // A visual destroyed later is simply gone.
    tramp->Init(visual);
    loop.GetScene().DestroyImmediate(visual);
    loop.Frame(0.1f);
    EXPECT_EQ(tramp->Visual.Get(), nullptr);
}

}  // namespace
}  // namespace tw
