// A respawn brings the athlete back on its own objects, and the athlete it brings back is, bit
// for bit, the one a new spawn builds: the same crash-heavy run played once with respawns on
// the same objects and once with a new athlete every time gives the same bodies at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "game/athlete/PlayerVisual.h"
#include "game/progress/ScoreSystem.h"
#include "game/run/GameManager.h"
#include "game/world/Level.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

// Position, rotation, velocity and angular velocity of every body, frame after frame.
struct Trace {
    std::vector<std::vector<float>> frames;
    std::vector<int> respawnFrames;  // frames on which a respawn happened
    std::vector<std::string> popups;
    int crashes = 0;
    int respawns = 0;
    PlayerController* first = nullptr;
    PlayerController* last = nullptr;
};

class Session : public ScenarioFixture {
public:
    void TestBody() override {}

    explicit Session(bool reuse) { Manager().ReuseAthlete = reuse; }

    // Track 6: a landing moves the checkpoint, a crash, net catches, a reset.
    Trace PlayCircus() {
        Track(6);
        trace.first = Start();
        Frames(60);
        // A straight jump and its landing: the checkpoint moves on along the deck.
        Press(Ctl::Straight);
        Frames(150);
        // A tucked jump held far too long: onto the head.
        Hold(Ctl::Tuck);
        Frames(90);
        Release(Ctl::Tuck);
        if (Player()->State() != PlayerState::Crashed) Player()->Crash("ОЙ!");
        Frames(110);  // the crash's respawn, at the moved checkpoint
        // Respawned over the net: the catch, and its respawn over the net again.
        CurrentLevel()->Checkpoint = Vec3(13.6f, 4, 0);
        Player()->Crash("ОЙ!");
        Frames(100);
        Frames(80);
        // In the next wait for a respawn the reset takes the athlete to the start at once.
        Frames(60);
        Press(Ctl::Reset);
        Frames(2);
        // A run of tricks on the fresh athlete: a back somersault, a tucked front one.
        Frames(60);
        Press(Ctl::Arch);
        Hold(Ctl::Arch);
        Frames(40);
        Release(Ctl::Arch);
        Frames(90);
        Press(Ctl::Tuck);
        Hold(Ctl::Tuck);
        Frames(30);
        Release(Ctl::Tuck);
        Frames(120);
        return Finish();
    }

    // A bar high over deadly ground: caught after a somersault, and the reset pressed while
    // the hands still hold it (the grips go with the respawn); dropped from the start onto the
    // ground, a crash; caught again.
    Trace PlayBar() {
        NewLevel(Vec3(0.2f, 8.5f, 0));
        CurrentLevel()->KillY = -30;
        CurrentLevel()->GroundIsDeath = true;
        Block(-20, 20, -10, SurfaceKind::Ground);
        FixedBar(2, 4);
        trace.first = Start(true);
        for (int round = 0; round < 2; ++round) {
            Hold(Ctl::Tuck);
            for (int i = 0; i < 120 && Player()->FlipProgress() > -300; ++i) Frames(1);
            Release(Ctl::Tuck);
            Hold(Ctl::Grab);
            for (int i = 0; i < 120 && Player()->State() != PlayerState::OnBar; ++i) Frames(1);
            holdingAtReset = holdingAtReset || Player()->GrabJoints().size() == 2;
            Frames(30);
            Press(Ctl::Reset);
            Frames(2);
            Release(Ctl::Grab);
            Frames(230);  // the fall onto the deadly ground, then the respawn at the start
        }
        return Finish();
    }
    bool holdingAtReset = false;

private:
    Trace Finish() {
        trace.popups = Popups;
        trace.crashes = Manager().Crashes;
        trace.respawns = Player()->Respawns();
        trace.last = Player();
        return trace;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const Life life = CurrentLife();
            Step();
            if (Respawned(life))
                trace.respawnFrames.push_back(static_cast<int>(trace.frames.size()));
            std::vector<float> f;
            for (RigidBody* rb : Player()->Parts()) {
                Vec3 p = rb->Position(), v = rb->Velocity(), w = rb->AngularVelocity();
                Quat q = rb->Rotation();
                f.insert(f.end(),
                         {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
            }
            trace.frames.push_back(std::move(f));
        }
    }
    Trace trace;
};

// The same run twice, with respawns on the athlete's own objects and with a new athlete for
// each: the bodies must agree to the bit at every step.
void ExpectSameRuns(const Trace& reused, const Trace& built) {
    EXPECT_EQ(reused.respawns, static_cast<int>(reused.respawnFrames.size()));
    EXPECT_EQ(reused.last, reused.first) << "every respawn reused the athlete";
    EXPECT_EQ(built.respawns, 0) << "every respawn built a new athlete";
    EXPECT_EQ(reused.respawnFrames, built.respawnFrames);
    EXPECT_EQ(reused.popups, built.popups);
    EXPECT_EQ(reused.crashes, built.crashes);
    ASSERT_EQ(reused.frames.size(), built.frames.size());
    for (size_t i = 0; i < reused.frames.size(); ++i) {
        const auto &a = reused.frames[i], &b = built.frames[i];
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
            << "bodies differ from frame " << i << " on";
    }
}

TEST(RespawnReuseTest, AfterCrashesNetsAndAResetTheAthleteMovesAsANewOne) {
    Trace reused, built;
    {
        Session s(true);
        reused = s.PlayCircus();
    }
    {
        Session s(false);
        built = s.PlayCircus();
    }
    // The run is what it says: a crash, net catches, a reset, each respawning the athlete.
    EXPECT_GE(reused.crashes, 2);
    EXPECT_NE(std::find(reused.popups.begin(), reused.popups.end(), "СЕТКА!"), reused.popups.end());
    EXPECT_GE(reused.respawnFrames.size(), 4u);
    ExpectSameRuns(reused, built);
}

TEST(RespawnReuseTest, AResetWhileHangingFromABarLeavesNoGripBehind) {
    Trace reused, built;
    bool holding = false;
    {
        Session s(true);
        reused = s.PlayBar();
        holding = s.holdingAtReset;
    }
    {
        Session s(false);
        built = s.PlayBar();
    }
    EXPECT_TRUE(holding) << "the scenario no longer catches the bar";
    EXPECT_GE(reused.crashes, 2);
    EXPECT_GE(reused.respawnFrames.size(), 4u);
    ExpectSameRuns(reused, built);
}

}  // namespace
}  // namespace tw
