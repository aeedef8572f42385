/*
 * Steps the running menu scene and judges the demo athlete by its motion alone: bounces,
 * somersaults, twists, crashes and the spot it stays over. The fixture looks up the trampoline and
 * measures its bed, and can replace the athlete with one standing elsewhere. A swapped athlete has
 * to be set both in the game manager and in the pilot, since each holds its own reference. The
 * long parameterised run gathers statistics over ten minutes, while the shorter tests cover weak
 * bounces, the new drop after standing or crashing, and the handover between menu and track.
 */
#include "game/run/DemoPilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/core/GameInput.h"
#include "game/progress/Skins.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "game/world/Surface.h"
#include "game/world/Trampoline.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

// The menu as it starts: the game manager builds the demo track and drops the demo athlete.
class DemoPilotTest : public ScenarioFixture {
protected:
    // The bed is the surface whose Tramp points at the trampoline found above. If none matched,
    // bedHalf would stay 0 and the last assertion would stop the test before any position is
    // compared with it.
    void SetUp() override {
        ASSERT_EQ(Manager().State, GameState::Menu);
        ASSERT_NE(Manager().Pilot(), nullptr);
        ASSERT_NE(Manager().Player, nullptr);
        tramp = loop.GetScene().FindAny<Trampoline>();
        ASSERT_NE(tramp, nullptr);
        for (Surface* s : loop.GetScene().FindAll<Surface>())
            if (s->Tramp == tramp) bedHalf = s->GetObject()->Get<BoxCollider>()->Size().x / 2;
        ASSERT_GT(bedHalf, 1.0f);
    }

    /// Puts a new demo athlete standing at feet, as the pilot's own.
    PlayerController* StandDemoAthlete(Vec3 feet) {
        GameManager& gm = Manager();
        Object* old = gm.Player->GetObject();
        // Destroy only takes effect at the end of the frame, so the old athlete is switched off
        // first and does not share the scene with its replacement.
        old->SetActive(false);
        loop.GetScene().Destroy(old);
        gm.Player = PlayerController::Spawn(feet, &gm.DemoInput(), nullptr, false,
                                            gm.CurrentLevel->GetObject(), Skins::Current());
        gm.Player->IsDemo = true;
        // The pilot keeps its own reference, so setting gm.Player alone would leave it on the
        // destroyed athlete.
        gm.Pilot()->Player = gm.Player;
        return gm.Player;
    }

    Trampoline* tramp = nullptr;
    // Half the bed's width along x; an athlete further than this from the trampoline's centre
    // counts as beside it.
    float bedHalf = 0;
};

// What ten minutes of the menu look like, whatever tricks chance picks.
class DemoPilotMenuTest : public DemoPilotTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DemoPilotMenuTest, TenMinutesOfTricksOverTheTrampoline) {
    GameManager& gm = Manager();
    // The seed fixes the pilot's random choices, so a failing run can be repeated.
    gm.Pilot()->Seed(GetParam());
    const float tx = tramp->GetObject()->Position().x;
    int crashes = 0, drops = 0, offBed = 0, flights = 0, sloppy = 0, forward = 0, backward = 0,
        twisted = 0;
    PlayerController* seen = gm.Player;
    bool wasCrashed = false;
    // The bounce is seen one frame late (the centre's velocity is taken before the contact):
    // what the athlete met the bed with is two frames back.
    float lastVy = 0, up[2] = {1, 1}, minFlip = 0, maxFlip = 0, twistAtTakeoff = 0;
    float twist[2] = {0, 0};
    for (int frame = 0; frame < 60 * 600; ++frame) {
        Step();
        PlayerController* p = gm.Player;
        ASSERT_NE(p, nullptr);
        if (p != seen) {
            ++drops;
            seen = p;
            wasCrashed = false;
            lastVy = 0;
            continue;
        }
        const bool crashed = p->State() == PlayerState::Crashed;
        if (crashed && !wasCrashed) ++crashes;
        wasCrashed = crashed;
        if (crashed) continue;
        if (std::fabs(p->Com().x - tx) > bedHalf) ++offBed;
        const float vy = p->ComVelocity().y;
        // A bounce is the centre of mass going from falling to rising between two frames. The
        // samples are stored after this block, so here index 0 holds the previous frame and index
        // 1 the one before it.
        if (lastVy < 0 && vy > 0) {
            ++flights;
            if (up[1] <= 0.3f) ++sloppy;
            // Flip progress is in degrees, negative for forward. The limit of 300 rather than 360
            // still counts a somersault that lands a little short of a full turn.
            if (minFlip <= -300) ++forward;
            if (maxFlip >= 300) ++backward;
            // Compares the twist just before this landing with the one stored at the previous
            // bounce; 170 accepts a half twist that is a few degrees short.
            if (std::fabs(twist[1] - twistAtTakeoff) >= 170) ++twisted;
            twistAtTakeoff = twist[0];
            minFlip = maxFlip = 0;
        }
        lastVy = vy;
        up[1] = up[0];
        up[0] = p->Upright();
        twist[1] = twist[0];
        twist[0] = p->TwistAngle();
        minFlip = std::min(minFlip, p->FlipProgress());
        maxFlip = std::max(maxFlip, p->FlipProgress());
    }
    EXPECT_LE(crashes, 10) << "at most one crash a minute";
    EXPECT_EQ(offBed, 0) << "frames with the athlete beside the trampoline";
    EXPECT_EQ(drops, 0) << "never standing on the ground, never dropped in again";
    // 600 seconds with more than 250 flights means a bounce at least every 2.4 seconds on average.
    EXPECT_GT(flights, 250);
    EXPECT_EQ(sloppy, 0) << "every bounce met upright";
    // The show: plenty of somersaults both ways, and twists among them.
    EXPECT_GT(forward, flights * 30 / 100);
    // The shares use integer division: 260 flights would need more than 39 backward ones here and
    // more than 78 forward ones above.
    EXPECT_GT(backward, flights * 15 / 100);
    EXPECT_LT(forward + backward, flights) << "some flights are straight jumps or stars";
    EXPECT_GT(twisted, flights * 10 / 100);
    for (int c = 0; c < InputState::Count; ++c)
        EXPECT_EQ(gm.DemoInput().Presses[c], 0) << "the pilot only holds, it never presses";
}
INSTANTIATE_TEST_SUITE_P(Seeds, DemoPilotMenuTest, ::testing::Values(1u, 2u, 3u));

TEST_F(DemoPilotTest, WeakBouncesShowNoTrick) {
    // Bounces of at most 4.5 m/s: the athlete stays relaxed.
    tramp->MinBounce = 3;
    tramp->MaxBounce = 4.5f;
    GameManager& gm = Manager();
    int bounces = 0;
    float lastVy = 0;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        Step();
        // Checked on every frame, not just at the end, so even a control held for a single frame
        // fails the test.
        for (int c = 0; c < InputState::Count; ++c)
            ASSERT_FALSE(gm.DemoInput().Held[c]) << "control " << c << " at frame " << frame;
        ASSERT_FALSE(gm.Pilot()->Decided());
        float vy = gm.Player->ComVelocity().y;
        if (lastVy < 0 && vy > 0) ++bounces;
        lastVy = vy;
    }
    // Without real bounces the checks above would pass on an athlete that never left the bed.
    EXPECT_GE(bounces, 3);
}

TEST_F(DemoPilotTest, StandingOrCrashedDemoAthleteIsDroppedInAgain) {
    struct Case {
        const char* what;
        bool crash;
        float due;  // seconds until the new drop
    };
    // Each case is checked 0.1 s either side of its due time: standing after about 0.7 and 0.9 s,
    // crashed after about 1.1 and 1.3 s.
    for (Case c : {Case{"standing on the ground", false, 0.8f}, Case{"crashed", true, 1.2f}}) {
        SCOPED_TRACE(c.what);
        PlayerController* p = StandDemoAthlete(Vec3(6, 0, 0));
        // Taken before the wait starts, so that Respawned compares with the life that is about to
        // end.
        const Life life = CurrentLife();
        Step();
        if (c.crash) p->Crash("ОЙ!");
        Run(c.due - 0.1f);
        ASSERT_FALSE(Respawned(life)) << "still the same life before it is due";
        Run(0.2f);
        ASSERT_TRUE(Respawned(life));
        PlayerController* next = Manager().Player;
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->IsDemo);
        EXPECT_EQ(Manager().Pilot()->Player.Get(), next);
        EXPECT_EQ(next->State(), PlayerState::Airborne);
        EXPECT_NEAR(next->Com().x, tramp->GetObject()->Position().x, 0.3f);
        EXPECT_GT(next->Com().y, 3.0f) << "dropped from above the trampoline";
    }
}

// Starting a track takes the athlete away from the pilot, and returning to the menu gives it a new
// one. The two seconds of standing show that no held control leaks from the demo into the player's
// input.
TEST_F(DemoPilotTest, FliesOnlyTheDemoAthlete) {
    GameManager& gm = Manager();
    gm.StartMap(0);
    EXPECT_EQ(gm.Pilot()->Player.Get(), nullptr);
    PlayerController* p = gm.Player;
    Run(2);
    EXPECT_EQ(gm.Player, p);
    EXPECT_EQ(p->State(), PlayerState::Standing) << "nobody steers the player's athlete";
    for (int c = 0; c < InputState::Count; ++c) EXPECT_FALSE(GameInput::Player.Held[c]);

    gm.GoToMenu();
    ASSERT_NE(gm.Player, nullptr);
    EXPECT_TRUE(gm.Player->IsDemo);
    EXPECT_EQ(gm.Pilot()->Player.Get(), gm.Player);
    EXPECT_TRUE(RunUntil([&] { return gm.Pilot()->Decided(); }, 3)) << "a trick on the bounce";
}

}  // namespace
}  // namespace tw
