// Bars: a catch judges the flight before it, pumping drives giant swings, letting go flies off
// with a push, and a trapeze carries the hands with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <ostream>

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

// From a still hang on track 1's first bar, a player who tucks while the body swings forward
// (clockwise) and arches on the way back, reacting a little late as people do, gets over the
// top within six swings.
TEST_F(AthleteBarTest, PumpingInTimeFromAStillHangReachesAGiantSwing) {
    for (int lagFrames : {0, 3, 6}) {
        SCOPED_TRACE(lagFrames);
        Track(1);
        Bar* b = nullptr;
        for (Bar* x : Bar::All())
            if (!b || x->GetObject()->Position().x < b->GetObject()->Position().x) b = x;
        ASSERT_NE(b, nullptr);
        const Vec3 bar = b->GetObject()->Position();
        CurrentLevel()->Checkpoint = Vec3(bar.x, bar.y - 0.7f, 0);
        Start(true);
        Hold(Ctl::Grab);
        ASSERT_TRUE(RunUntil([&] { return Player()->State() == PlayerState::OnBar; }, 1));
        auto swingAngle = [&] {
            Vec3 c = Player()->Com();
            // 0 hanging straight down, ±180 over the top
            return std::remainder(std::atan2(c.y - bar.y, c.x - bar.x) * Rad2Deg + 90, 360.0f);
        };
        // Still the swing of the catch: take the motion out as the body passes the bottom.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(RunUntil([&] { return std::fabs(swingAngle()) < 1.5f; }, 3));
            for (int k = 0; k < 3; ++k) {
                for (RigidBody* rb : Player()->Parts()) {
                    rb->SetVelocity(Vec3(0));
                    rb->SetAngularVelocity(Vec3(0));
                }
                Step();
            }
        }
        Run(1.0f);
        ASSERT_LT(std::fabs(swingAngle()), 3.0f);
        ASSERT_EQ(Player()->State(), PlayerState::OnBar);

        std::deque<float> seen;  // the swing's direction as the player perceives it
        float last = swingAngle(), top = 0;
        int reversals = 0, dir = 0;
        Ctl pumping = Ctl::Grab;
        while (Player()->SwingStreak() == 0 && reversals < 12) {
            float a = swingAngle(), d = std::remainder(a - last, 360.0f);
            last = a;
            top = std::max(top, std::fabs(a));
            int nd = d > 0.05f ? 1 : d < -0.05f ? -1 : dir;
            if (dir != 0 && nd != dir) ++reversals;
            dir = nd;
            seen.push_back(d);
            float perceived =
                seen.size() > size_t(lagFrames) ? seen[seen.size() - 1 - lagFrames] : 0;
            Ctl want = perceived <= 0 ? Ctl::Tuck : Ctl::Arch;
            if (want != pumping) {
                if (pumping != Ctl::Grab) Release(pumping);
                Hold(want);
                pumping = want;
            }
            Step();
            ASSERT_EQ(Player()->State(), PlayerState::OnBar);
        }
        EXPECT_EQ(Player()->SwingStreak(), 1) << "swung up to " << top << "° in 6 swings";
        EXPECT_LE(reversals, 12);
        EXPECT_TRUE(SawPopup("СОЛНЫШКО!"));
        Release(pumping);
        Release(Ctl::Grab);
        Step(2);
    }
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

// The circus track's trapezes as a player meets them from the start pedestal: Grab held
// before the jump, let go on the forward swing. Each case is a run of its own, since the
// trapezes swing by the run's clock.
struct CircusTiming {
    float jump, release;
};
void PrintTo(const CircusTiming& t, std::ostream* os) {
    *os << "jump at " << t.jump << " s, release at " << t.release << " s";
}

class CircusFirstTrapezeTest : public AthleteScenario,
                               public ::testing::WithParamInterface<CircusTiming> {};

// A player a few hundredths of a second early or late at either press still lands standing
// on the middle pedestal.
TEST_P(CircusFirstTrapezeTest, ForgivesAPersonsTimingOntoTheMiddlePedestal) {
    Track(6);
    Start();
    char script[128];
    std::snprintf(script, sizeof script, "2.40 hold grab\n%.2f press tuck\n%.2f release grab\n",
                  GetParam().jump, GetParam().release);
    Play(script);
    bool caught = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            caught |= Player()->State() == PlayerState::OnBar;
            return Player()->State() == PlayerState::Standing && Player()->Com().x > 5;
        },
        6))
        << "at x " << Player()->Com().x;
    EXPECT_TRUE(caught);
    ASSERT_TRUE(Player()->StandingOn());
    EXPECT_EQ(Player()->StandingOn()->Kind, SurfaceKind::Platform);
    EXPECT_GT(Player()->Com().x, 10.0f);
    EXPECT_LT(Player()->Com().x, 12.5f);
    EXPECT_EQ(Player()->Respawns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Circus, CircusFirstTrapezeTest,
                         ::testing::Values(CircusTiming{2.78f, 4.16f}, CircusTiming{2.78f, 4.24f},
                                           CircusTiming{2.82f, 4.20f}, CircusTiming{2.86f, 4.16f},
                                           CircusTiming{2.86f, 4.24f}));

class CircusSecondTrapezeTest : public AthleteScenario,
                                public ::testing::WithParamInterface<float> {};

// From the middle pedestal over the trampoline onto the second trapeze, let go as it swings
// forward: the flight to the fixed bar outlasts the grab cooldown, so Grab held again at once
// catches the bar, let go a little early or late.
TEST_P(CircusSecondTrapezeTest, ThrowsTheAthleteOntoTheBar) {
    const float release = GetParam();
    Track(6);
    Start();
    char script[256];
    std::snprintf(script, sizeof script,
                  "2.40 hold grab\n2.82 press tuck\n4.20 release grab\n7.30 press tuck\n"
                  "8.48 hold grab\n%.2f release grab\n%.2f hold grab\n",
                  release, release + 0.2f);
    Play(script);
    ASSERT_TRUE(RunUntil(
        [&] {
            Bar* held = Player()->HeldBar();
            return held && held->Rb && Player()->Com().x > 15;
        },
        10))
        << "no catch of the second trapeze; at x " << Player()->Com().x;
    ASSERT_TRUE(RunUntil([&] { return Player()->State() == PlayerState::Airborne; }, 3));
    ASSERT_TRUE(RunUntil([&] { return Player()->State() != PlayerState::Airborne; }, 2));
    Bar* b = Player()->HeldBar();
    ASSERT_NE(b, nullptr) << "at x " << Player()->Com().x;
    EXPECT_FALSE(b->Rb);
    EXPECT_NEAR(b->GetObject()->Position().x, 27.5f, 1e-4f);
    EXPECT_EQ(Player()->Respawns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Circus, CircusSecondTrapezeTest,
                         ::testing::Values(10.72f, 10.80f, 10.88f));

class CircusFixedBarTest : public AthleteScenario, public ::testing::WithParamInterface<float> {};

// Caught from the second trapeze and pumped twice (arch forward, tuck back, arch forward), the
// fixed bar's swing lets go on the way up into a back somersault that lands on the finish,
// let go a little early or late.
TEST_P(CircusFixedBarTest, APumpedSwingCarriesTheAthleteOntoTheFinish) {
    const float release = GetParam();
    Track(6);
    Start();
    char script[512];
    std::snprintf(script, sizeof script,
                  "2.40 hold grab\n2.82 press tuck\n4.20 release grab\n7.30 press tuck\n"
                  "8.48 hold grab\n10.76 release grab\n10.96 hold grab\n11.50 hold arch\n"
                  "11.98 release arch\n11.99 hold tuck\n13.28 release tuck\n13.29 hold arch\n"
                  "%.2f release grab\n%.2f release arch\n",
                  release, release + 0.3f);
    Play(script);
    ASSERT_TRUE(RunUntil(
        [&] {
            Bar* held = Player()->HeldBar();
            return held && !held->Rb;
        },
        12))
        << "no catch of the fixed bar; at x " << Player()->Com().x;
    ASSERT_TRUE(RunUntil([&] { return Player()->State() == PlayerState::Airborne; }, 4));
    ASSERT_TRUE(RunUntil([&] { return Player()->State() != PlayerState::Airborne; }, 2));
    ASSERT_EQ(Player()->State(), PlayerState::Standing) << "at x " << Player()->Com().x;
    ASSERT_TRUE(Player()->StandingOn());
    EXPECT_EQ(Player()->StandingOn()->Kind, SurfaceKind::Finish);
    EXPECT_GT(Player()->Com().x, 30.5f);
    EXPECT_LT(Player()->Com().x, 33.5f);
    EXPECT_EQ(Tricks, (std::vector<std::string>{"Звёздочка", "Сальто назад"}));
    EXPECT_EQ(Player()->Respawns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Circus, CircusFixedBarTest, ::testing::Values(13.92f, 14.00f, 14.08f));

}  // namespace
}  // namespace tw
