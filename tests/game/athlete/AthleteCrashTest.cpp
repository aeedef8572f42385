// Crashes a player sees: into water, onto deadly ground, head first, and landing mid-twist;
// the game manager counts each and respawns the athlete.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteCrashTest : public AthleteScenario {
protected:
    // Runs until the athlete crashes; returns the popup it caused.
    std::string UntilCrash(float maxSeconds = 4.0f) {
        PlayerController* p = Player();
        if (!RunUntil([&] { return p->State() == PlayerState::Crashed; }, maxSeconds))
            return "(no crash)";
        return Popups.empty() ? "(no popup)" : Popups.back().substr(0, Popups.back().find('\n'));
    }
};

TEST_F(AthleteCrashTest, WaterSplashes) {
    Track(2);
    CurrentLevel()->Checkpoint = Vec3(19.4f, 3, 0);  // over the sea past the pier
    Start(true);
    EXPECT_EQ(UntilCrash(), "ПЛЮХ!");
    EXPECT_EQ(Manager().Crashes, 1);
}

TEST_F(AthleteCrashTest, DeadlyGroundIsAMiss) {
    Track(5);
    CurrentLevel()->Checkpoint = Vec3(7.8f, 2, 0);  // over the gap before the beam
    Start(true);
    EXPECT_EQ(UntilCrash(), "МИМО!");
}

TEST_F(AthleteCrashTest, HeadFirstOntoAPlatformIsABump) {
    NewLevel(Vec3(0, 9, 0));
    Block(-5, 5, 0);
    Start(true);
    ASSERT_TRUE(HoldUntilFlip(Ctl::Tuck, -150));
    Hold(Ctl::Straight);  // the turn stops head down
    EXPECT_EQ(UntilCrash(), "БАЦ!");
    EXPECT_TRUE(Tricks.empty());
}

TEST_F(AthleteCrashTest, LandingMidTwistIsACrash) {
    NewLevel(Vec3(0, 1, 0));
    Block(-5, 5, 1);
    Start();
    Settle();
    Hold(Ctl::Twist);  // the twist jump, twisting all the way down
    EXPECT_EQ(UntilCrash(), "ЗАКРУТИЛСЯ!");
    EXPECT_TRUE(Tricks.empty());
}

TEST_F(AthleteCrashTest, CrashedAthleteGoesLimpAndIsRespawnedAtTheCheckpoint) {
    NewLevel(Vec3(0, 9, 0));
    Block(-5, 5, 0);
    Start(true);
    ASSERT_TRUE(HoldUntilFlip(Ctl::Tuck, -150));
    Hold(Ctl::Straight);
    ASSERT_NE(UntilCrash(), "(no crash)");
    Release(Ctl::Straight);
    PlayerController* crashed = Player();
    const Life life = CurrentLife();
    // Limp: the springs at a sixteenth of their stiffness, nothing flies apart.
    Step();
    EXPECT_FLOAT_EQ(crashed->Strength(), 0.25f);
    for (RigidBody* rb : crashed->Parts()) {
        Vec3 v = rb->Velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_LT(glm::length(v), 30.0f);
    }
    // 1.5 s of real time later (the crash's slow motion does not stretch it) the athlete is
    // back.
    Run(1.6f);
    ASSERT_TRUE(Respawned(life));
    EXPECT_EQ(Player()->State(), PlayerState::Standing);
    EXPECT_NEAR(Player()->FeetPos().x, 0, 0.2f);
}

}  // namespace
}  // namespace tw
