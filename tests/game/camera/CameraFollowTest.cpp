// The follow camera driven by real frames of the loop at a fixed 60 frames per second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Loop.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/Replay.h"
#include "game/run/VisualFigure.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

// Checks where the follow camera settles, how smoothly it gets there and how its shake and kick
// fade, against worked-out numbers. A test describes the athlete in a CameraFollow::Target. The
// follow reads it through ReadTarget during Snap or a loop frame, and the test then measures the
// camera object's position and its Camera's field of view. CameraFollowTest shares one loop,
// camera and target within a test, while Trajectory and the paused test set up their own. The
// fades run by time, so the frame counts in the tests hold only for this Dt.
constexpr float Dt = 1.0f / 60.0f;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The camera object as the game creates it: a 45-degree camera, pitched down, then the follow.
CameraFollow* MakeCamera(Scene& scene) {
    Object* o = scene.Create("Main Camera");
    o->tag = Camera::MainTag;
    o->Add<Camera>()->FieldOfView = CameraFollow::BaseFov;
    o->SetRotation(CameraFollow::NormalRot);
    return o->Add<CameraFollow>();
}

// The spawn is kept away from the view positions used here, so a camera framing the wrong one of
// the two lands visibly elsewhere. Tests that need no athlete clear HasAthlete afterwards.
CameraFollow::Target AthleteAt(Vec3 viewPos, Vec3 velocity = Vec3(0.0f)) {
    CameraFollow::Target t;
    t.HasLevel = true;
    t.Spawn = Vec3(2, 1, 0);
    t.HasAthlete = true;
    t.ViewPos = viewPos;
    t.ComVelocity = velocity;
    return t;
}

// Compares axis by axis, so a failure names the axis that is off. A NaN coordinate fails too,
// since no difference with NaN is within the tolerance.
void ExpectNear(Vec3 actual, Vec3 expected, float tol, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

class CameraFollowTest : public ::testing::Test {
protected:
    CameraFollowTest() {
        follow = MakeCamera(loop.GetScene());
        // The lambda reads the member when called, so a test only assigns target and the next Snap
        // or frame picks it up.
        follow->ReadTarget = [this] { return target; };
    }
    Object* CamObject() const { return follow->GetObject(); }
    Vec3 Pos() const { return CamObject()->Position(); }
    float Fov() const { return follow->Get<Camera>()->FieldOfView; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.Frame(Dt);
    }

    Loop loop;
    CameraFollow* follow;
    CameraFollow::Target target;
};

TEST_F(CameraFollowTest, SnapJumpsToEachFramingAndStaysThere) {
    // Spawn (2, 1, 0), torso (5, 2.5, 0).
    const Vec3 p(5, 2.5f, 0);
    // The expected values combine a fixed offset of (1.2, 1.1, -12) with look-ahead 0.35 *
    // velocity.x, held within -2.5 and 3, and pull-back 0.25 * speed, at most 6. For (3, 4, 0), x
    // is 5 + 1.2 + 1.05 = 7.25 and z is -12 - 0.25 * 5 = -13.25. The menu height is 4 + 0.25 *
    // (2.5 - 1) = 4.375, from the torso's height over the spawn.
    struct Case {
        const char* name;
        bool menu, athlete;
        Vec3 velocity, expected;
    } cases[] = {
        {"at rest: ahead, above, 12 m back", false, true, {0, 0, 0}, {6.2f, 3.6f, -12}},
        {"slow right: unclamped", false, true, {2, 0, 0}, {6.9f, 3.6f, -12.5f}},
        {"right 10 m/s: look-ahead +3", false, true, {10, 0, 0}, {9.2f, 3.6f, -14.5f}},
        {"left 10 m/s: look-ahead -2.5", false, true, {-10, 0, 0}, {3.7f, 3.6f, -14.5f}},
        {"pull-back uses the full speed", false, true, {3, 4, 0}, {7.25f, 3.6f, -13.25f}},
        {"falling fast: pull-back capped at 6", false, true, {0, -30, 0}, {6.2f, 3.6f, -18}},
        {"no athlete: over the spawn", false, false, {0, 0, 0}, {2, 3, -13}},
        {"menu: a quarter of the height", true, true, {10, 0, 0}, {-1.8f, 4.375f, -12.5f}},
        {"menu without athlete", true, false, {0, 0, 0}, {-1.8f, 4, -12.5f}},
    };
    for (const Case& c : cases) {
        // Get the smoothing moving first, so a velocity left over from it would show.
        follow->MenuMode = false;
        target = AthleteAt(Vec3(-40, 10, 0), Vec3(0));
        Frames(5);

        target = AthleteAt(p, c.velocity);
        target.HasAthlete = c.athlete;
        follow->MenuMode = c.menu;
        follow->Snap();
        ExpectNear(Pos(), c.expected, 1e-5f, c.name);
        // Snap alone could place the camera correctly yet keep its old smoothing velocity; one
        // more frame would then carry it off the framing.
        Frames(1);
        ExpectNear(Pos(), c.expected, 1e-5f, c.name);
    }
}

TEST_F(CameraFollowTest, EasesIntoTheRestFramingWithoutOvershoot) {
    // MakeCamera already sets the normal pitch, so the rotation is reset here; otherwise the angle
    // check at the end would pass without any turning.
    CamObject()->SetPositionAndRotation(Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    target = AthleteAt(Vec3(30, 5, 0));
    const Vec3 want(31.2f, 6.1f, -12);

    Frames(1);
    Vec3 first = Pos();
    EXPECT_GT(first.x, 0.0f);
    EXPECT_LT(first.x, 0.1f * want.x) << "smoothed, not snapped";

    float last = glm::length(want - first);
    for (int i = 0; i < 119; ++i) {
        Frames(1);
        Vec3 q = Pos();
        // The camera starts at the origin, below the goal in x and y and above it in z, so
        // crossing any of these bounds is an overshoot.
        EXPECT_LE(q.x, want.x);
        EXPECT_LE(q.y, want.y);
        EXPECT_GE(q.z, want.z);
        float d = glm::length(want - q);
        // The distance left may never grow from one frame to the next, beyond a small allowance
        // for rounding.
        EXPECT_LE(d, last + 1e-5f) << "frame " << i;
        last = d;
    }
    ExpectNear(Pos(), want, 0.01f);
    EXPECT_LT(Angle(CamObject()->Rotation(), CameraFollow::NormalRot), 0.01f);
}

TEST_F(CameraFollowTest, HoldsStillWithoutAFramableTarget) {
    struct Case {
        const char* name;
        // False leaves ReadTarget unset, which is a different path from a source that returns a
        // target without a level.
        bool source;
        CameraFollow::Target target;
    } cases[] = {
        {"no game manager", false, {}},
        {"no level", true, {}},
        {"torso position NaN", true, AthleteAt(Vec3(NaN, 2, 0))},
        {"torso position infinite", true, AthleteAt(Vec3(0, Infinity, 0))},
        {"velocity NaN", true, AthleteAt(Vec3(5, 2, 0), Vec3(NaN, 0, 0))},
    };
    const Vec3 start(1, 2, -9);
    for (const Case& c : cases) {
        CameraFollow* f = MakeCamera(loop.GetScene());
        if (c.source) f->ReadTarget = [t = c.target] { return t; };
        f->GetObject()->SetPosition(start);
        f->Snap();
        // Exact equality is meant: with nothing to frame, neither Snap nor the following frames
        // may write even a slightly different position.
        EXPECT_EQ(f->GetObject()->Position(), start) << c.name;
        // The kick of 2 fades within 10 of the 30 frames, so the field of view returns to its base
        // only if the follow keeps updating while its position is held.
        f->Kick(2);
        Frames(30);
        EXPECT_EQ(f->GetObject()->Position(), start) << c.name;
        // The rest of the frame step still runs.
        EXPECT_FLOAT_EQ(f->Get<Camera>()->FieldOfView, CameraFollow::BaseFov) << c.name;
        // Each case brings its own camera next to the fixture's, so it is removed before the next
        // one is made.
        loop.GetScene().DestroyImmediate(f->GetObject());
    }
}

TEST_F(CameraFollowTest, KickWidensTheViewForAQuarterSecond) {
    target = AthleteAt(Vec3(0, 2, 0));
    follow->Snap();
    follow->Kick(3);
    follow->Kick(1);  // a smaller kick never cuts a bigger one short
    Frames(1);
    // A kick fades by 12 degrees a second, 0.2 a frame, and the first frame already takes its
    // share: 45 + 3 - 0.2 = 47.8.
    EXPECT_NEAR(Fov(), 45 + 3 - 12 * Dt, 1e-4f);
    // After 14 frames 3 - 14 * 0.2 = 0.2 degrees are left, still above the 0.1 asked for.
    Frames(13);  // 0.233 s
    EXPECT_GT(Fov(), 45.1f);
    Frames(1);  // 0.25 s
    // Fifteen steps of 0.2 use up the 3 degrees, but rounding may leave a trace, hence the
    // tolerance. The frame after must bring it to exactly zero.
    EXPECT_NEAR(Fov(), 45.0f, 1e-4f);
    Frames(1);
    EXPECT_EQ(Fov(), 45.0f);
    EXPECT_EQ(follow->KickAmount(), 0.0f);

    follow->Kick(5);
    Frames(1);
    EXPECT_NEAR(Fov(), 45 + 5 - 12 * Dt, 1e-4f);
    // The first kick still has 4.8 degrees left, so this smaller one changes nothing and the next
    // frame shows 49.6. Adding the two, or restarting at 3, would fail here.
    follow->Kick(3);
    Frames(1);
    EXPECT_NEAR(Fov(), 45 + 5 - 24 * Dt, 1e-4f);
}

TEST_F(CameraFollowTest, ShakeJoltsSidewaysAndUpThenSettles) {
    target = AthleteAt(Vec3(0, 2, 0));
    follow->Snap();
    const Vec3 rest = Pos();
    follow->Shake(0.35f);
    follow->Shake(0.1f);  // never lowers the amplitude
    EXPECT_EQ(follow->ShakeAmount(), 0.35f);

    // From rest the first jolt is the whole offset, within the amplitude.
    Frames(1);
    EXPECT_LE(glm::length(Pos() - rest), 0.35f + 1e-5f);
    float farthest = 0;
    for (int frame = 2; frame <= 14; ++frame) {
        Frames(1);
        EXPECT_FLOAT_EQ(Pos().z, rest.z) << "shake stays in the screen plane";
        farthest = std::max(farthest, glm::length(Pos() - rest));
        // The amplitude drops by 1.5 / 60 = 0.025 a frame, so 0.35 - 13 * 0.025 leaves 0.025 here
        // and the next frame uses it up.
        if (frame == 13) {
            EXPECT_GT(follow->ShakeAmount(), 0.001f);
        }
    }
    EXPECT_GT(farthest, 0.05f);
    // 0.35 m at 1.5 m/s: gone after 14 frames (0.233 s).
    EXPECT_LE(follow->ShakeAmount(), 0.001f);

    // The amplitude is spent, but the camera may still be off its framing, so it gets a second to
    // ease back.
    Frames(60);
    ExpectNear(Pos(), rest, 1e-3f);
}

TEST_F(CameraFollowTest, BadAmountsAreIgnored) {
    // An infinite amount would never fade and a NaN would spread into the field of view, so both
    // getters must still read zero.
    for (float bad : {NaN, Infinity, -Infinity, -1.0f}) {
        follow->Shake(bad);
        follow->Kick(bad);
    }
    EXPECT_EQ(follow->ShakeAmount(), 0.0f);
    EXPECT_EQ(follow->KickAmount(), 0.0f);
    Frames(1);
    EXPECT_EQ(Fov(), 45.0f);
}

TEST_F(CameraFollowTest, ReplayModeWithoutAPlayerKeepsThePlayFraming) {
    // ReplaySource stays unset, so the mode flag alone must neither stop the follow nor drop the
    // kick.
    follow->ReplayMode = true;
    target = AthleteAt(Vec3(10, 0, 0));
    follow->Kick(2);
    Frames(1);
    EXPECT_NEAR(Fov(), 45 + 2 - 12 * Dt, 1e-4f);
    Frames(119);
    ExpectNear(Pos(), Vec3(11.2f, 1.1f, -12), 0.01f);
}

TEST_F(CameraFollowTest, ABrokenReplayDoesNotLoseTheCameraForTheNextRun) {
    const std::pair<const char*, Vec3> cases[] = {
        {"torso NaN", Vec3(NaN, 2, 0)},
        {"torso infinite", Vec3(Infinity, 2, 0)},
    };
    for (const auto& [name, torso] : cases) {
        SCOPED_TRACE(name);
        Scene& scene = loop.GetScene();
        // A figure whose recorded torso is broken, played back through the real replay.
        Object* root = scene.Create("Athlete");
        PlayerVisual* visual = root->Add<PlayerVisual>();
        for (auto id : {PlayerVisual::PartId::Pelvis, PlayerVisual::PartId::Torso})
            visual->AddBone(id, nullptr, -1, 0, nullptr);
        // Bones are indexed in the order they were added, so 1 is the torso, the point the replay
        // camera focuses on.
        visual->BoneVis(1)->SetPosition(torso);
        VisualFigure figure;
        figure.Set(visual);
        Replay* replay = root->Add<Replay>();
        for (int i = 0; i < 30; ++i) {
            // The game clock is moved on by hand, one sample step before each Record, because no
            // loop frames run while recording.
            Time::GameTime += Replay::SampleStep;
            replay->Record(figure);
        }
        replay->Begin(&figure);
        // Playback must really start despite the broken torso, or the frames below would only test
        // the case of no replay.
        ASSERT_TRUE(replay->Playing());

        target = AthleteAt(Vec3(5, 2, 0));
        follow->Snap();
        const Vec3 held = Pos();
        follow->ReplaySource = replay;
        follow->ReplayMode = true;
        Frames(30);
        EXPECT_EQ(Pos(), held) << "the replay camera holds still on a broken focus";

        // Back in play the camera follows the athlete again.
        replay->End();
        follow->ReplayMode = false;
        target = AthleteAt(Vec3(8, 2, 0));
        Frames(1);
        // Checked on the very first frame back: a NaN that had reached the smoothing state would
        // show at once and never ease away.
        EXPECT_TRUE(std::isfinite(Pos().x) && std::isfinite(Pos().y) && std::isfinite(Pos().z));
        Frames(119);
        ExpectNear(Pos(), Vec3(9.2f, 3.1f, -12), 0.01f);
        scene.DestroyImmediate(root);
    }
}

// Position and field of view, frame by frame, of a camera catching up with a torso 20 m away
// while shaken and kicked, under the given time scale.
struct Sample {
    Vec3 pos;
    float fov;
};
// Every call builds its own loop and camera, so runs differ only in the time scale. Shake and kick
// are included because they too must fade in real time.
std::vector<Sample> Trajectory(float timeScale) {
    Loop loop;
    Time::TimeScale = timeScale;
    CameraFollow* f = MakeCamera(loop.GetScene());
    f->ReadTarget = [] { return AthleteAt(Vec3(20, 3, 0), Vec3(4, 1, 0)); };
    f->Shake(0.35f);
    f->Kick(3);
    std::vector<Sample> out;
    for (int i = 0; i < 90; ++i) {
        loop.Frame(Dt);
        out.push_back({f->GetObject()->Position(), f->Get<Camera>()->FieldOfView});
    }
    return out;
}

TEST(CameraFollowTimeTest, RunsOnRealTimeWhateverTheTimeScale) {
    const std::vector<Sample> normal = Trajectory(1.0f);
    // After 90 frames, 1.5 s, shake and kick are over and the framing is reached: 0.35 * 4 = 1.4
    // look-ahead plus the fixed 1.2, and a pull-back from the speed, the root of 4 * 4 + 1 * 1.
    ExpectNear(normal.back().pos, Vec3(20 + 1.4f + 1.2f, 4.1f, -(12 + 0.25f * std::sqrt(17.0f))),
               0.01f);
    EXPECT_EQ(normal.back().fov, 45.0f);
    for (float scale : {0.35f, 0.0f}) {
        const std::vector<Sample> run = Trajectory(scale);
        ASSERT_EQ(run.size(), normal.size());
        for (size_t i = 0; i < run.size(); ++i) {
            // Exact comparison also requires the shake to produce the same jolts in each run.
            // Scale 0 is the hardest case, as scaled time would not advance at all.
            ASSERT_EQ(run[i].pos, normal[i].pos) << "scale " << scale << " frame " << i;
            ASSERT_EQ(run[i].fov, normal[i].fov) << "scale " << scale << " frame " << i;
        }
    }
}

// A real body flying right at 10 m/s, frozen mid-flight by time scale 0: the camera keeps
// settling on it.
class CameraFollowPausedTest : public PhysicsFixture {};

TEST_F(CameraFollowPausedTest, SettlesOnAnAthleteFrozenMidFlight) {
    RigidBody* body = DynamicBox("Torso", Vec3(0, 3, 0), Vec3(0.3f, 0.5f, 0.2f));
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(10, 0, 0));
    CameraFollow* f = MakeCamera(GetScene());
    f->ReadTarget = [body] { return AthleteAt(body->GetObject()->Position(), body->Velocity()); };
    f->Snap();
    for (int i = 0; i < 30; ++i) loop.Frame(Dt);
    // Chasing a moving torso, the smoothing trails behind the framing.
    const Vec3 flying = body->GetObject()->Position();
    // Half a second at 10 m/s is about 5 m, so this confirms that the body really flew.
    EXPECT_GT(flying.x, 4.0f);
    // At 10 m/s the framing lies 1.2 + 3 = 4.2 m ahead of the torso; the camera must still be at
    // least half a metre short of it.
    EXPECT_LT(f->GetObject()->Position().x, flying.x + 4.2f - 0.5f);

    Time::TimeScale = 0;
    for (int i = 0; i < 120; ++i) {
        loop.Frame(Dt);
        // No physics step may run while paused, yet the body keeps its velocity, so the look-ahead
        // and pull-back stay those of 10 m/s.
        ASSERT_EQ(loop.StepsLastFrame(), 0);
    }
    const Vec3 frozen = body->GetObject()->Position();
    EXPECT_EQ(frozen, flying);
    // Subtracting frozen.z cancels the body's own depth: the expected z is -14.5 in the world, 12
    // plus a pull-back of 2.5, not relative to the torso.
    ExpectNear(f->GetObject()->Position(), frozen + Vec3(4.2f, 1.1f, -14.5f - frozen.z), 0.01f);
}

}  // namespace
}  // namespace tw
