// Bars: a catch judges the flight before it, pumping drives giant swings, letting go flies off
// with a push, and a trapeze carries the hands with it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/HingeJoint.h"
#include "game/world/Bar.h"
#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteBarTest : public AthleteScenario {
protected:
    // A bar 4 m up, the athlete dropped from above and before it, turning a front somersault
    // on the way down; still turning a little, its hands come down 1.8 m ahead of the drop.
    Bar* CatchAfterSomersault() {
        NewLevel(Vec3(0.2f, 8.5f, 0));
        CurrentLevel()->KillY = -30;
        Block(-20, 20, -10, SurfaceKind::Ground);
        Bar* b = FixedBar(2, 4);
        Start(true);
        EXPECT_TRUE(HoldUntilFlip(Ctl::Tuck, -300));
        Hold(Ctl::Grab);
        EXPECT_TRUE(RunUntil([&] { return Player()->State() == PlayerState::OnBar; }, 2));
        return b;
    }
    float HandToBar(Bar* b, int s) const {
        // A trapeze's object shows its interpolated pose; the grip holds its simulated one.
        Vec3 h = Player()->HandPos(s);
        Vec3 p = b->Rb.Get() ? b->Rb->Position() : b->GetObject()->Position();
        return glm::length(Vec2(h.x - p.x, h.y - p.y));
    }
};

TEST_F(AthleteBarTest, CatchingABarJudgesTheFlight) {
    Bar* b = CatchAfterSomersault();
    EXPECT_EQ(Player()->HeldBar(), b);
    EXPECT_EQ(Tricks, std::vector<std::string>{"Сальто вперёд"});
    EXPECT_EQ(Score().Pending(), 100);
    EXPECT_EQ(Player()->GrabJoints().size(), 2u);
    Run(0.5f);
    EXPECT_LT(HandToBar(b, 0), 0.05f);
    EXPECT_LT(HandToBar(b, 1), 0.05f);
}

TEST_F(AthleteBarTest, PumpingReachesAGiantSwingAndLettingGoFliesOff) {
    Bar* b = CatchAfterSomersault();
    Hold(Ctl::Tuck);
    ASSERT_TRUE(RunUntil([&] { return Player()->SwingStreak() >= 1; }, 6));
    EXPECT_TRUE(SawPopup("СОЛНЫШКО!"));
    EXPECT_EQ(Score().Pending(), 100 + 2 * 150);  // the swing at the combo after the trick
    Release(Ctl::Tuck);
    Run(0.3f);
    EXPECT_LT(HandToBar(b, 0), 0.08f);

    Release(Ctl::Grab);
    Step();  // the release is seen from the next physics step
    PlayerController* p = Player();
    ASSERT_EQ(p->State(), PlayerState::OnBar);
    Vec3 dir = glm::normalize(p->ComVelocity());
    Vec3 before = p->ComputeComVel();
    Step();
    EXPECT_EQ(p->State(), PlayerState::Airborne);
    EXPECT_TRUE(p->GrabJoints().empty());
    Vec3 after = p->ComVelocity();
    EXPECT_NEAR(after.x, before.x + 1.2f * dir.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y + 1.2f * dir.y, 1e-3f);
}

TEST_F(AthleteBarTest, ATrapezeCarriesTheHands) {
    NewLevel(Vec3(0, 0, 0));
    CurrentLevel()->KillY = -30;
    Block(-20, 20, -10, SurfaceKind::Ground);
    // Starts at the end of its swing (30° out), so the catch comes while it stands still.
    Bar* b = Trapeze(0, 8, 4, 30, 3, 3.14159265f / 2);
    Step();
    Vec3 bar = b->GetObject()->Position();
    CurrentLevel()->Checkpoint = Vec3(bar.x, bar.y - 0.7f, 0);
    Start(true);
    Hold(Ctl::Grab);
    ASSERT_TRUE(RunUntil([&] { return Player()->State() == PlayerState::OnBar; }, 1));
    Step(10);  // the pins pull the hands in from where they caught
    float worst = 0, travel = 0;
    Vec3 last = b->GetObject()->Position();
    for (int i = 0; i < 120; ++i) {
        Step();
        ASSERT_EQ(Player()->State(), PlayerState::OnBar);
        worst = std::max({worst, HandToBar(b, 0), HandToBar(b, 1)});
        travel += glm::length(b->GetObject()->Position() - last);
        last = b->GetObject()->Position();
    }
    EXPECT_GT(travel, 3.0f);  // the bar swung through its arc
    EXPECT_LT(worst, 0.08f);  // and the hands went with it
}

}  // namespace
}  // namespace tw
