// Trampolines on the real tracks as a player meets them: the forward jump reaches the first bed
// at every gravity, feet that come down on a bed's rim bounce, the centring trampolines keep
// a bouncing athlete over the bed however long the flights, and the sky garden's balloon
// trampoline carries an upright athlete on to the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/MapInfo.h"

#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteTrampolineTest : public AthleteScenario {
protected:
    void SetGravityMul(float mul) {
        GameManager::GravityMul = mul;
        Manager().ApplyGravity();
    }
    void TearDown() override { GameManager::GravityMul = 1; }

    // The centre of mass's x at the first bounce, or NaN when the flight ended otherwise.
    float FirstBounceX(float maxSeconds = 5.0f) {
        PlayerController* p = Player();
        float x = std::nanf("");
        size_t n = Bounces.size();
        RunUntil(
            [&] {
                if (Bounces.size() > n) x = p->Com().x;
                return Player() != p || Bounces.size() > n || p->State() == PlayerState::Crashed ||
                       p->State() == PlayerState::Standing;
            },
            maxSeconds);
        return x;
    }
};

// A jump from standing flies the same path at every gravity, only slower: the forward jump
// off the start platform comes down where it does at full gravity, on the first trampoline.
TEST_F(AthleteTrampolineTest, ForwardJumpReachesTheFirstBedAtEveryGravity) {
    struct Case {
        const char* name;
        int track;
        float gravityMul;
        float bedX;  // the first trampoline's middle
    } cases[] = {{"track 0, full gravity", 0, 1, 4.8f},
                 {"track 0, 50%", 0, 0.5f, 4.8f},
                 {"track 0, moon 35%", 0, 0.35f, 4.8f},
                 {"track 8, its own gravity", 8, 1, 5},
                 {"track 8, 50%", 8, 0.5f, 5}};
    float fullGravityX[9] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track(c.track);
        Start();
        SetGravityMul(c.gravityMul);
        Settle();
        Press(Ctl::Tuck);
        const float x = FirstBounceX();
        ASSERT_FALSE(std::isnan(x)) << "no bounce: " << testing::PrintToString(Popups);
        EXPECT_NEAR(x, c.bedX, 0.8f);
        if (c.gravityMul == 1)
            fullGravityX[c.track] = x;
        else
            EXPECT_NEAR(x, fullGravityX[c.track], 0.15f);
    }
}

// The tutorial's centring trampoline keeps a boosted athlete over the bed: each bounce aims
// back toward the middle, however long the flight, at every gravity level of the player.
TEST_F(AthleteTrampolineTest, CentringBedKeepsBoostedBouncesOnTheBed) {
    for (float mul : GameManager::GravityLevels) {
        SCOPED_TRACE(testing::Message() << "gravity level " << mul);
        Track(MapInfo::TutorialIndex);
        const Trampoline* bed = CurrentLevel()->TutorialTramp.Get();
        ASSERT_NE(bed, nullptr);
        const float mid = bed->GetObject()->Position().x;
        // Dropped in off the middle, drifting outward.
        CurrentLevel()->Checkpoint = Vec3(mid + 0.7f, 3, 0);
        PlayerController* p = Start(true);
        SetGravityMul(mul);
        for (RigidBody* rb : p->Parts()) rb->SetVelocity(Vec3(0.5f, 0, 0));
        Bounces.clear();
        std::vector<float> xs;
        const float top = bed->GetObject()->Position().y;
        for (int i = 0; i < 30; ++i) {
            // Up with nothing held (the body rights itself), Straight held on the way down.
            if (!RunUntil([&] { return p->ComVelocity().y < 0 && p->Com().y < top + 2.5f; }, 12.0f))
                break;
            Hold(Ctl::Straight);
            const bool bounced = UntilBounce(6.0f);
            Release(Ctl::Straight);
            if (!bounced || Player() != p) break;
            xs.push_back(p->Com().x - mid);
        }
        ASSERT_EQ(xs.size(), 30u) << testing::PrintToString(xs) << " "
                                  << testing::PrintToString(Popups);
        EXPECT_EQ(std::count(Bounces.begin(), Bounces.end(), true), 30);
        // The bed reaches 1.7 m either side of its middle; after the first few bounces the
        // athlete comes down near the middle.
        for (size_t i = 0; i < xs.size(); ++i) {
            const float within = i < 3 ? 1.5f : 0.5f;
            EXPECT_LT(std::fabs(xs[i]), within) << i << ": " << testing::PrintToString(xs);
        }
        EXPECT_EQ(p->State(), PlayerState::Airborne);
    }
}

// Track 0 played as its committed script does, the second somersault released at moments a
// person might: the feet come down on the near rim of the second bed (the shins still short
// of it) or on the bed, and every one of these is a clean bounce that judges the somersault.
TEST_F(AthleteTrampolineTest, FeetOnTheNearRimOfABedBounceClean) {
    struct Case {
        const char* name;
        float hold, release;  // the second somersault's tuck, run seconds
    } cases[] = {{"as scripted", 3.60f, 4.12f},    {"held early", 3.56f, 4.08f},
                 {"released early", 3.60f, 4.08f}, {"held late", 3.64f, 4.12f},
                 {"released late", 3.60f, 4.16f},  {"all late", 3.64f, 4.16f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track(0);
        Start();
        Tricks.clear();
        Popups.clear();
        Bounces.clear();
        Play("1.0 press tuck\n2.25 hold tuck\n2.70 release tuck\n" + std::to_string(c.hold) +
             " hold tuck\n" + std::to_string(c.release) + " release tuck\n");
        ASSERT_TRUE(RunUntil([&] { return Bounces.size() >= 3; }, 7.0f))
            << testing::PrintToString(Popups);
        EXPECT_EQ(Tricks, (std::vector<std::string>{"Сальто вперёд", "Сальто вперёд"}));
        EXPECT_FALSE(SawPopup("КРИВО!")) << testing::PrintToString(Popups);
        EXPECT_EQ(Player()->State(), PlayerState::Airborne);
    }
}

// The sky garden's middle island to its second super trampoline: a plain forward jump from
// wherever the first super trampoline's flight sets the athlete down on the island (18 to 19)
// comes down on the balloon trampoline, at any height of its rise and fall, and the boosted
// bounce, body upright, carries him onto the second super trampoline's bed.
TEST_F(AthleteTrampolineTest, SkyGardenBalloonTrampolineCarriesOnToTheSecondSuperTrampoline) {
    struct Case {
        float standX;  // on the middle island
        float wait;    // seconds after the start before the jump: the balloons' phase
    } cases[] = {{18.0f, 1.0f}, {18.0f, 1.75f}, {18.0f, 2.5f}, {18.0f, 3.25f},
                 {18.4f, 1.0f}, {18.4f, 1.75f}, {18.4f, 2.5f}, {18.4f, 3.25f},
                 {18.8f, 1.0f}, {18.8f, 1.75f}, {18.8f, 2.5f}, {18.8f, 3.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from x " << c.standX << " after " << c.wait << " s");
        Track(7);
        // The level's trampolines from left to right: the first, the super trampoline, the
        // balloon trampoline, the second super trampoline.
        std::vector<Trampoline*> tramps;
        CurrentLevel()->GetObject()->GetAllInChildren<Trampoline>(tramps);
        ASSERT_EQ(tramps.size(), 4u);
        std::sort(tramps.begin(), tramps.end(), [](Trampoline* a, Trampoline* b) {
            return a->GetObject()->Position().x < b->GetObject()->Position().x;
        });
        CurrentLevel()->Checkpoint = Vec3(c.standX, 3.8f, 0);
        PlayerController* p = Start();
        Run(c.wait);
        ASSERT_EQ(p->State(), PlayerState::Standing);
        Bounces.clear();
        Popups.clear();
        Press(Ctl::Tuck);
        // Straight held on the way down, for the boost.
        ASSERT_TRUE(RunUntil([&] { return p->ComVelocity().y < -4; }, 2.0f));
        Hold(Ctl::Straight);
        const float balloonX = tramps[2]->GetObject()->Position().x;
        ASSERT_TRUE(UntilBounce(2.0f)) << testing::PrintToString(Popups);
        Release(Ctl::Straight);
        EXPECT_NEAR(p->Com().x, balloonX, 1.3f);
        EXPECT_EQ(Bounces, std::vector<bool>{true});
        // Up and across with nothing held: the next bed is the second super trampoline's.
        ASSERT_TRUE(UntilFlightEnds(3.0f)) << testing::PrintToString(Popups);
        ASSERT_EQ(Bounces.size(), 2u) << testing::PrintToString(Popups);
        EXPECT_NEAR(p->Com().x, tramps[3]->GetObject()->Position().x, 1.4f);
        EXPECT_EQ(Player(), p);
        EXPECT_EQ(p->State(), PlayerState::Airborne);
        EXPECT_EQ(Popups, std::vector<std::string>{}) << testing::PrintToString(Popups);
    }
}

}  // namespace
}  // namespace tw
