// Flights off trampolines on the first track: somersaults judged at the next bounce or landing,
// the boosted and the sloppy bounce, and a landing that banks the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteFlightTest : public AthleteScenario {
protected:
    // Stands on the start platform of track 0, then jumps forward onto the first trampoline.
    void JumpOntoFirstTrampoline() {
        Track(0);
        Start();
        Settle();
        Press(Ctl::Tuck);
        ASSERT_TRUE(UntilBounce());
    }
    bool Saw(const std::string& trick) const {
        return std::find(Tricks.begin(), Tricks.end(), trick) != Tricks.end();
    }
};

TEST_F(AthleteFlightTest, TuckAfterABounceIsAFrontSomersault) {
    JumpOntoFirstTrampoline();
    ASSERT_TRUE(HoldUntilFlip(Ctl::Tuck, -290));
    ASSERT_TRUE(UntilFlightEnds());
    EXPECT_TRUE(Saw("Сальто вперёд")) << testing::PrintToString(Tricks);
    EXPECT_GE(Score().Pending() + Score().Total(), 100);
}

TEST_F(AthleteFlightTest, ArchAfterABounceIsABackSomersault) {
    JumpOntoFirstTrampoline();
    ASSERT_TRUE(HoldUntilFlip(Ctl::Arch, 290));
    ASSERT_TRUE(UntilFlightEnds());
    // Arching is the plain back somersault: no body position in its name.
    ASSERT_FALSE(Tricks.empty());
    EXPECT_EQ(Tricks.back(), "Сальто назад");
}

// Turned still in the air with no control held, the athlete rights itself along the shorter
// way, at 3.5 rad/s per radian off upright up to 5 rad/s; exactly head down it turns forward.
TEST_F(AthleteFlightTest, SelfRightingTurnsTheShorterWayHeadDownForward) {
    // The body's spin after one step from rest, turned rigidly by deg about its centre of mass.
    auto spinAfterStep = [&](float deg) {
        NewLevel(Vec3(0, 20, 0));
        PlayerController* p = Start(true);
        // Half a turn written exactly: the torso then reads 180, not a hair either side.
        const Quat q = deg == 180 ? Quat(0, 0, 0, 1) : AngleAxis(deg, Vec3(0, 0, 1));
        const Vec3 c = p->Com();
        for (RigidBody* rb : p->Parts()) {
            rb->SetPosition(c + q * (rb->Position() - c));
            rb->SetRotation(q * rb->Rotation());
            rb->SetVelocity(Vec3(0.0f));
            rb->SetAngularVelocity(Vec3(0.0f));
        }
        EXPECT_NEAR(p->TorsoAngle(), deg, 1e-3f);
        Step();
        return p->BodyOmega();
    };
    // Upright nothing rights it: what is left is the limbs moving into the relaxed pose, the
    // same whichever way the body is turned.
    const float limbs = spinAfterStep(0);
    const float k = 4 * FrameDt;  // min(1, 4·dt)
    struct Row {
        float deg;     // torso turn, counter-clockwise (backward)
        float dOmega;  // the step's spin change: k · target
    } rows[] = {{30, -k * 30 * Deg2Rad * 3.5f},
                {90, -k * 5},
                {180, -k * 5},
                {270, k * 5},
                {330, k * 30 * Deg2Rad * 3.5f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.deg);
        EXPECT_NEAR(spinAfterStep(r.deg) - limbs, r.dOmega, 0.01f);
    }
}

// A trampoline at x = 0 and the athlete dropped onto it from a height, upright.
class DropTest : public AthleteScenario {
protected:
    Trampoline* tramp = nullptr;
    void Drop(float height, float push = 0) {
        NewLevel(Vec3(0, 0.6f + height, 0));
        Block(-50, 70, 0, SurfaceKind::Ground);
        tramp = Tramp(0, 0.6f, 2.8f, 9, 16, 2.5f, push);
        Start(true);
    }
    // Runs to the first bounce; impact and rebound are the centre of mass's velocity in the
    // steps just before and after it.
    void Bounce(float& impact, float& rebound) {
        size_t n = Bounces.size();
        impact = rebound = 0;
        for (int i = 0; i < 400 && Bounces.size() == n; ++i) {
            impact = Player()->ComputeComVel().y;  // what the coming step measures
            Step();
        }
        ASSERT_GT(Bounces.size(), n);
        Step();
        rebound = Player()->ComVelocity().y;
    }
};

TEST_F(DropTest, HeldStraightBoostsTheRebound) {
    struct Case {
        bool straight;
        float boost;
    } cases[] = {{false, 2.5f * 0.6f}, {true, 2.5f * 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.straight ? "straight" : "nothing held");
        Bounces.clear();
        Drop(4);
        if (c.straight) Hold(Ctl::Straight);
        float impact, rebound;
        Bounce(impact, rebound);
        Release(Ctl::Straight);
        ASSERT_LT(impact, -9);
        ASSERT_EQ(Bounces.size(), 1u);
        EXPECT_EQ(Bounces[0], c.straight);
        EXPECT_NEAR(rebound, -impact * 0.9f + c.boost, 0.02f);
        EXPECT_EQ(Player()->State(), PlayerState::Airborne);
        EXPECT_FALSE(SawPopup("КРИВО!"));
    }
}

TEST_F(DropTest, HeadFirstIsSloppyButStillRebounds) {
    Drop(6);
    ASSERT_TRUE(HoldUntilFlip(Ctl::Tuck, -170));
    Hold(Ctl::Straight);  // stop the turn upside down
    float impact, rebound;
    Bounce(impact, rebound);
    EXPECT_LT(Player()->Upright(), 0);
    EXPECT_TRUE(SawPopup("КРИВО!"));
    EXPECT_TRUE(Tricks.empty());
    EXPECT_EQ(Bounces, std::vector<bool>{false});
    EXPECT_GE(rebound, tramp->MinBounce - 0.01f);
    EXPECT_NEAR(rebound, std::clamp(-impact * 0.9f, 9.0f, 16.0f), 0.02f);
}

TEST_F(DropTest, CleanLandingBanksThePendingTrickWithTheBonus) {
    Drop(2.5f, 3);
    Block(1.6f, 8, 1);
    ASSERT_TRUE(UntilBounce());
    ASSERT_TRUE(HoldUntilFlip(Ctl::Tuck, -290));
    ASSERT_TRUE(UntilFlightEnds());
    EXPECT_EQ(Player()->State(), PlayerState::Standing);
    EXPECT_EQ(Tricks, std::vector<std::string>{"Сальто вперёд"});
    EXPECT_EQ(Score().Pending(), 0);
    EXPECT_EQ(Score().Total(), 100 + ScoreSystem::LandBonus);
    EXPECT_TRUE(SawPopup("ЧИСТО!"));
    // The checkpoint moved onto the platform.
    EXPECT_GT(CurrentLevel()->Checkpoint.x, 1.6f);
    EXPECT_FLOAT_EQ(CurrentLevel()->Checkpoint.y, 1.0f);
}

}  // namespace
}  // namespace tw
