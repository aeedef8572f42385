// What a player sees around the feet: a spawned or landed athlete stands without hopping or
// sliding, a hard landing stops the body without throwing it back up, and a landing at the
// edge of a trampoline bed bounces once, never again from under the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/Time.h"
#include "tests/game/athlete/AthleteScenario.h"

namespace tw {
namespace {

class AthleteLandingTest : public AthleteScenario {
protected:
    // Height of the athlete's lowest foot point above a ground at y: the foot box's sole
    // (centred 0.42 below the knee, 0.08 high, reaching from 0.07 behind to 0.17 ahead).
    float FootLift(float ground) const {
        float lowest = 1e9f;
        for (RigidBody* shin : {Player()->Parts()[6], Player()->Parts()[10]})
            for (float x : {-0.07f, 0.17f})
                lowest =
                    std::min(lowest, (shin->Position() + shin->Rotation() * Vec3(x, -0.46f, 0)).y);
        return lowest - ground;
    }

    struct Watch {
        float lift = 0;     // highest foot lift after the first touch-down
        float offFeet = 0;  // longest run without foot contact (what the off-feet grace counts)
        float slide = 0;    // furthest the feet moved along the ground
        float comJump = 0;  // largest change of the centre of mass's velocity in one step
        bool fell = false;  // left the standing state
    };
    // Watches a standing athlete for the given time, from its first foot contact on.
    Watch WatchStanding(float ground, float seconds) {
        Watch w;
        PlayerController* p = Player();
        const Life life = CurrentLife();
        bool down = false;
        float run = 0, feetX = 0;
        Vec3 v = p->ComputeComVel();
        for (int i = 0; i < static_cast<int>(seconds / FrameDt); ++i) {
            Step();
            if (Respawned(life) || p->State() != PlayerState::Standing) {
                w.fell = true;
                break;
            }
            Vec3 now = p->ComputeComVel();
            w.comJump = std::max(w.comJump, glm::length(now - v));
            v = now;
            if (!down && !p->FeetTouching()) continue;
            if (!down) feetX = p->FeetPos().x;
            down = true;
            run = p->FeetTouching() ? 0 : run + FrameDt;
            w.offFeet = std::max(w.offFeet, run);
            w.lift = std::max(w.lift, FootLift(ground));
            w.slide = std::max(w.slide, std::fabs(p->FeetPos().x - feetX));
        }
        return w;
    }
};

TEST_F(AthleteLandingTest, SpawnedAthleteStandsWithoutHoppingOrSliding) {
    // At full gravity, on the low-gravity track, and at the player's lightest gravity level.
    struct Case {
        const char* name;
        int track;  // −1: a plain platform
        float gravityMul;
        float offFeet;  // longest time without foot contact allowed (everything is slower in
                        // light gravity; the grace before falling is 0.3 s)
    } cases[] = {{"platform", -1, 1, 0.1f},
                 {"space track", 8, 1, 0.1f},
                 {"lightest gravity level", -1, 0.2f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.track >= 0) {
            Track(c.track);
        } else {
            NewLevel(Vec3(0.5f, 1, 0));
            Block(-5, 5, 1);
        }
        Start();
        GameManager::GravityMul = c.gravityMul;
        Manager().ApplyGravity();
        Watch w = WatchStanding(CurrentLevel()->Checkpoint.y, 1.5f);
        GameManager::GravityMul = 1;
        EXPECT_FALSE(w.fell);
        EXPECT_LT(w.lift, 0.02f);
        EXPECT_LT(w.offFeet, c.offFeet);
        EXPECT_LT(w.slide, 0.15f);
    }
}

TEST_F(AthleteLandingTest, LandingStopsTheBodyWithoutThrowingItBackUp) {
    // Onto flat ground from a jump and from flights of growing speed; the centre of mass's
    // velocity is watched step by step once the athlete stands.
    struct Case {
        const char* name;
        float height, vx, vy;
    } cases[] = {{"jump from standing", 0, 0, 0},
                 {"drop from 1.5 m", 1.5f, 0, 0},
                 {"drop from 6 m", 6, 0, 0},
                 {"fast flight forward", 4, 6, -14},
                 {"fast flight backward", 3, -3, -18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLevel(Vec3(0.5f, 1 + c.height, 0));
        Block(-50, 70, 1, SurfaceKind::Ground);
        PlayerController* p = Start(c.height > 0);
        if (c.height > 0) {
            for (RigidBody* rb : p->Parts()) rb->SetVelocity(Vec3(c.vx, c.vy, 0));
        } else {
            Settle();
            Press(Ctl::Straight);
            Step();
        }
        ASSERT_TRUE(UntilFlightEnds(3, false));
        ASSERT_EQ(p->State(), PlayerState::Standing);
        Watch w = WatchStanding(1, 1.2f);
        EXPECT_FALSE(w.fell);
        EXPECT_LT(w.comJump, 1.0f);
        EXPECT_LT(w.lift, 0.025f);
        EXPECT_LT(w.offFeet, 0.12f);
    }
}

TEST_F(AthleteLandingTest, LandingAtTheEdgeOfABedBouncesOnce) {
    // A trampoline from x = −1.4 to 1.4 with its bed 0.6 up; the athlete comes down at its
    // right edge, drifting back toward it: feet beside the bed with the legs sliding under
    // its rim, the hip against the rim, and the feet on the bed itself.
    struct Case {
        const char* name;
        float x, vx, height;
        Ctl hold;
        bool holding;
        bool bounces;  // comes down on the bed
    } cases[] = {{"legs under the rim", 3.52f, -3, 2, Ctl::Tuck, false, false},
                 {"hip on the rim", 5.26f, -3, 9, Ctl::Tuck, false, false},
                 {"straight beside the rim", 6.35f, -5, 5, Ctl::Straight, true, false},
                 {"feet on the bed", 1.1f, 0, 3, Ctl::Tuck, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLevel(Vec3(c.x, 0.6f + c.height, 0));
        Block(-50, 70, 0, SurfaceKind::Ground);
        Tramp(0, 0.6f, 2.8f, 9, 16);
        PlayerController* p = Start(true);
        const Life life = CurrentLife();
        for (RigidBody* rb : p->Parts()) rb->SetVelocity(Vec3(c.vx, 0, 0));
        if (c.holding) Hold(c.hold);
        Bounces.clear();
        std::vector<double> at;
        float rebound = 0;
        for (int i = 0; i < static_cast<int>(3.0f / FrameDt) && !Respawned(life); ++i) {
            Step();
            if (Bounces.size() > at.size()) {
                at.push_back(Time::FixedTime);
                rebound = p->ComputeComVel().y;
            }
        }
        if (c.holding) Release(c.hold);
        // Every bounce is a flight of its own: a rebound of at least 9 m/s stays up well
        // over a second, so two bounces closer than that are one landing bouncing twice.
        for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 1.0) << i;
        if (c.bounces) {
            ASSERT_GE(at.size(), 1u);
            EXPECT_GT(rebound, 8.0f);
        } else {
            EXPECT_TRUE(at.empty()) << at.size() << " bounces";
        }
    }
}

}  // namespace
}  // namespace tw
