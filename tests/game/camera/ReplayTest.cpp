#include "game/camera/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "engine/Loop.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/CameraFollow.h"
#include "game/run/GameManager.h"
#include "game/run/VisualFigure.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScenarioFixture.h"
#include "tests/support/ThreadAllocations.h"

namespace tw {
namespace {

// A pose as the player saw it at the end of a frame.
struct Seen {
    double T;
    std::vector<Vec3> Pos;
    std::vector<Quat> Rot;
};

class ReplayScenario : public ScenarioFixture {
protected:
    ReplayScenario() {
        Track(0);
        Start();
        replay = Manager().ReplayCtl;
    }

    PlayerVisual* Visual() const { return Player()->Visual(); }

    Seen Look() const {
        Seen s{Time::GameTime, {}, {}};
        for (int i = 0; i < Visual()->BoneCount(); ++i) {
            s.Pos.push_back(Visual()->BoneVis(i)->Position());
            s.Rot.push_back(Visual()->BoneVis(i)->Rotation());
        }
        return s;
    }

    // Plays the track's script for `seconds`, remembering every frame's pose.
    std::vector<Seen> PlayWatching(float seconds) {
        Play(TrackScriptText(0));
        std::vector<Seen> seen;
        int frames = static_cast<int>(seconds / FrameDt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Step();
            seen.push_back(Look());
        }
        return seen;
    }

    // Moves playback to recorded time t (seconds from the oldest sample) at speed 1.
    void PlayTo(float t) {
        replay->Speed = 1;
        replay->Play(t - replay->PlayTime());
    }

    Camera* Cam() const { return Manager().Cam; }

    Replay* replay = nullptr;
};

void ExpectPose(const Seen& want, PlayerVisual* v, float tol) {
    for (int i = 0; i < v->BoneCount(); ++i) {
        SCOPED_TRACE(i);
        Vec3 p = v->BoneVis(i)->Position();
        EXPECT_NEAR(p.x, want.Pos[i].x, tol);
        EXPECT_NEAR(p.y, want.Pos[i].y, tol);
        EXPECT_NEAR(p.z, want.Pos[i].z, tol);
        // Same rotation up to float rounding (either sign of the quaternion).
        EXPECT_GT(std::fabs(glm::dot(v->BoneVis(i)->Rotation(), want.Rot[i])), 1.0f - 1e-6f);
    }
}

TEST_F(ReplayScenario, SamplesAreThePosesShownAndPlayBackExactlyAndInBetween) {
    std::vector<Seen> seen = PlayWatching(4.0f);
    ASSERT_TRUE(replay->CanPlay());
    ASSERT_EQ(replay->Bones(), 11);

    // Every sample is the pose drawn in its frame, bit for bit, no closer than 0.025 s apart
    // (but the second: the first sample of a new figure is followed at once).
    size_t j = 0;
    for (int i = 0; i < replay->Count(); ++i) {
        Replay::Sample s = replay->At(i);
        while (j < seen.size() && seen[j].T < s.T) ++j;
        ASSERT_LT(j, seen.size());
        ASSERT_EQ(seen[j].T, s.T);
        for (int b = 0; b < 11; ++b) {
            EXPECT_EQ(s.Pos[b], seen[j].Pos[b]);
            EXPECT_EQ(s.Rot[b], seen[j].Rot[b]);
        }
        if (i > 1) {
            EXPECT_GE(s.T - replay->At(i - 1).T, Replay::SampleStep - 1e-6);
        }
    }

    Manager().StartReplay();
    ASSERT_EQ(Manager().State, GameState::Replay);
    ASSERT_TRUE(Visual()->Playback);
    const double t0 = replay->At(0).T;
    // At sample instants the recorded pose, between two the interpolation of both.
    for (int i : {0, 7, 60, replay->Count() - 1}) {
        SCOPED_TRACE(i);
        Replay::Sample s = replay->At(i);
        PlayTo(static_cast<float>(s.T - t0));
        Seen want{s.T, {s.Pos, s.Pos + 11}, {s.Rot, s.Rot + 11}};
        ExpectPose(want, Visual(), 1e-4f);
        Vec3 focus = s.Pos[1] + Vec3(0, 0.3f, 0);
        EXPECT_NEAR(glm::distance(replay->Focus(), focus), 0.0f, 1e-4f);
    }
    // A flying stretch: halfway between two samples lies halfway between their poses.
    int k = replay->Count() / 2;
    Replay::Sample a = replay->At(k), b = replay->At(k + 1);
    ASSERT_GT(glm::distance(a.Pos[1], b.Pos[1]), 0.01f);
    PlayTo(static_cast<float>((a.T + b.T) / 2 - t0));
    Seen mid{0, {}, {}};
    for (int i = 0; i < 11; ++i) {
        mid.Pos.push_back((a.Pos[i] + b.Pos[i]) * 0.5f);
        mid.Rot.push_back(Slerp(a.Rot[i], b.Rot[i], 0.5f));
    }
    ExpectPose(mid, Visual(), 2e-4f);
    EXPECT_NEAR(replay->Progress(), replay->PlayTime() / replay->Duration(), 1e-6f);
}

TEST_F(ReplayScenario, TheRingHoldsExactlySixSecondsAfterALongRun) {
    // Bouncing on the first trampoline, never finishing.
    Press(Ctl::Tuck);
    Run(25.0f);
    ASSERT_EQ(Manager().State, GameState::Playing);
    // A sample every second frame: as many as fit into six seconds, one more would not.
    const double gap = replay->At(1).T - replay->At(0).T;
    EXPECT_NEAR(gap, 2 * FrameDt, 1e-6);
    EXPECT_LE(replay->Duration(), Replay::Length);
    EXPECT_GT(replay->Duration() + gap, Replay::Length);
    EXPECT_EQ(replay->Count(), static_cast<int>(std::lround(replay->Duration() / gap)) + 1);
    EXPECT_GE(replay->Count(), 180);
    EXPECT_NEAR(replay->At(replay->Count() - 1).T, Time::GameTime, 1e-9);

    // Slow motion spaces samples by game time, not by frames.
    Manager().SlowMo(0.3f, 100.0f);
    Run(30.0f);
    EXPECT_LE(replay->Duration(), Replay::Length);
    EXPECT_GT(replay->Duration(), Replay::Length - Replay::SampleStep - 0.3f * FrameDt);
}

TEST_F(ReplayScenario, RecordingAllocatesNothing) {
    Run(1.0f);
    ASSERT_GT(replay->Count(), 10);
    const size_t memory = replay->MemoryBytes();
    long during = 0;
    int taken = 0;
    Press(Ctl::Tuck);
    for (int i = 0; i < 600; ++i) {
        Step();  // physics and the rest of the frame may allocate; the recorder may not
        Time::GameTime += Replay::SampleStep;  // every call below takes a sample
        long before = test::ThreadAllocations();
        replay->OnAfterRender();
        during += test::ThreadAllocations() - before;
        taken += replay->At(replay->Count() - 1).T == Time::GameTime;
    }
    EXPECT_EQ(during, 0);
    EXPECT_EQ(taken, 600);
    EXPECT_EQ(replay->MemoryBytes(), memory);
}

TEST_F(ReplayScenario, ReplayOnlyWithEnoughRecordedAndFromPlayOrPause) {
    Run(0.3f);
    EXPECT_FALSE(Manager().CanReplay());
    Manager().StartReplay();
    EXPECT_EQ(Manager().State, GameState::Playing);
    Run(0.3f);
    EXPECT_TRUE(Manager().CanReplay());

    std::vector<bool> shown;
    int token = Manager().ReplayShown.Add([&](bool on) { shown.push_back(on); });
    Manager().Pause();
    const int count = replay->Count();
    Manager().StartReplay();
    EXPECT_EQ(Manager().State, GameState::Replay);
    EXPECT_EQ(Time::TimeScale, 0.0f);
    EXPECT_TRUE(Manager().Follow()->ReplayMode);
    Run(2.0f);
    EXPECT_EQ(replay->Count(), count);  // frozen: nothing new recorded

    // Opened from the pause screen, closing returns there, still frozen.
    Input::BeginFrame();
    Input::KeyDown(Key::Escape);
    Step();
    Input::BeginFrame();
    Input::KeyUp(Key::Escape);
    EXPECT_EQ(Manager().State, GameState::Paused);
    EXPECT_EQ(Time::TimeScale, 0.0f);
    EXPECT_FALSE(Visual()->Playback);
    EXPECT_FALSE(Manager().Follow()->ReplayMode);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));

    Manager().Resume();
    Manager().StartReplay();
    Manager().StopReplay();
    EXPECT_EQ(Manager().State, GameState::Playing);
    EXPECT_GT(Time::TimeScale, 0.0f);

    // Leaving the track forgets the recording.
    Manager().StartReplay();
    Manager().GoToMenu();
    EXPECT_EQ(replay->Count(), 0);
    EXPECT_FALSE(replay->Playing());
    EXPECT_FALSE(Manager().Follow()->ReplayMode);
    EXPECT_EQ(shown.back(), false);
    Manager().ReplayShown.Remove(token);
}

TEST_F(ReplayScenario, PlaybackLoopsAfterHoldingTheLastPose) {
    PlayWatching(8.0f);
    Manager().StartReplay();
    const float d = replay->Duration();
    PlayTo(d);
    EXPECT_FLOAT_EQ(replay->Progress(), 1.0f);
    Seen last = Look();
    replay->Play(0.5f);  // held
    ExpectPose(last, Visual(), 1e-6f);
    EXPECT_FLOAT_EQ(replay->Progress(), 1.0f);
    replay->Play(0.11f);  // past the hold: from the start again
    EXPECT_EQ(replay->PlayTime(), 0.0f);
    EXPECT_EQ(replay->Progress(), 0.0f);
}

TEST_F(ReplayScenario, TrailsAgeOnTheReplayClockAndDoNotPileUp) {
    PlayWatching(6.0f);
    Manager().StartReplay();
    replay->Speed = 0.25f;
    size_t most = 0, any = 0;
    for (int i = 0; i < 30 * 60; ++i) {
        Step();
        for (TrailRenderer* t : Visual()->Trails()) {
            most = std::max(most, t->Points().size());
            any += t->Points().size();
        }
    }
    EXPECT_GT(any, 0u);  // the flips of the script stream trails in the replay too
    // A trail lives at most 0.38 s of recorded time: at a quarter speed that is at most a
    // point a frame for 91 frames, never hundreds piling up.
    EXPECT_LE(most, 93u);
    Manager().StopReplay();
    for (TrailRenderer* t : Visual()->Trails()) EXPECT_FALSE(t->Clock.has_value());
}

TEST_F(ReplayScenario, EachAnglePutsTheCameraAtItsOffsetLookingAtTheFocus) {
    PlayWatching(3.0f);
    Manager().StartReplay();
    replay->Speed = 0.25f;
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(Texts::Get(Replay::AngleNames[angle]));
        replay->Angle = angle;
        // Hold the pose still so the camera can settle on it.
        replay->Speed = 0;
        Run(4.0f);
        Object* cam = Cam()->GetObject();
        Vec3 want = replay->Focus() + CameraFollow::ReplayOffsets[angle];
        EXPECT_NEAR(glm::distance(cam->Position(), want), 0.0f, 1e-3f);
        Vec3 look = glm::normalize(replay->Focus() - cam->Position());
        EXPECT_GT(glm::dot(cam->Forward(), look), 0.99999f);
        EXPECT_GT(cam->Up().y, 0.0f);
        EXPECT_NEAR(Cam()->FieldOfView, 40.0f, 1e-3f);
    }
    // Leaving the replay gives the play field of view back on the next frame.
    Manager().StopReplay();
    Step();
    EXPECT_NEAR(Cam()->FieldOfView, CameraFollow::BaseFov, 1e-4f);
}

// The replay camera opens every loop framed on its angle, from the first frame: it neither
// glides in from the play view when the replay starts nor from where the last loop ended. A
// new angle mid-loop is glided to.
TEST_F(ReplayScenario, EachLoopOpensFramedOnItsAngle) {
    PlayWatching(6.0f);
    Object* cam = Cam()->GetObject();
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(Texts::Get(Replay::AngleNames[angle]));
        replay->Angle = angle;
        replay->Speed = 1;
        Manager().StartReplay();
        ASSERT_TRUE(replay->Playing());
        int starts = 0, seen = -1;
        for (int frame = 0; starts < 3 && frame < 60 * 20; ++frame) {
            Step();
            if (replay->Loops() == seen) continue;
            seen = replay->Loops();
            ++starts;
            SCOPED_TRACE(starts == 1 ? "the replay's first frame" : "a loop's first frame");
            const Vec3 want = replay->Focus() + CameraFollow::ReplayOffsets[angle];
            EXPECT_LT(glm::distance(cam->Position(), want), 1e-4f);
            EXPECT_GT(glm::dot(cam->Forward(), glm::normalize(replay->Focus() - want)), 0.99999f);
            EXPECT_NEAR(Cam()->FieldOfView, 40.0f, 1e-4f);
        }
        EXPECT_EQ(starts, 3) << "the replay looped twice";
        if (angle == 0) {
            replay->NextAngle();
            Step();
            const Vec3 want = replay->Focus() + CameraFollow::ReplayOffsets[1];
            EXPECT_GT(glm::distance(cam->Position(), want), 1.0f) << "another angle glides";
        }
        Manager().StopReplay();
        Step();
    }
}

// A bone whose visual is gone is recorded as absent: playback on a whole figure (one rebuilt
// since) hides that bone rather than posing it from whatever the ring slot held before.
TEST(ReplayRecording, ABoneWithoutAVisualIsAbsentNeverAnOlderPose) {
    Loop loop;
    Scene& scene = loop.GetScene();
    // Pelvis, torso and head without bodies: the test places the bones itself.
    auto makeVisual = [&](const char* name) {
        PlayerVisual* v = scene.Create(name)->Add<PlayerVisual>();
        for (int i = 0; i < 3; ++i)
            v->AddBone(static_cast<PlayerVisual::PartId>(i), nullptr, -1, 0, nullptr);
        return v;
    };
    PlayerVisual* first = makeVisual("First");
    VisualFigure figure;
    figure.Set(first);
    Replay* replay = scene.Create("Replay")->Add<Replay>();
    auto record = [&](int samples, Vec3 at) {
        for (int b = 0; b < 3; ++b)
            if (Object* o = figure.BoneVis(b)) o->SetPosition(at + Vec3(0, 0.5f * b, 0));
        for (int i = 0; i < samples; ++i) {
            Time::GameTime += Replay::SampleStep;
            replay->Record(figure);
        }
    };
    // An earlier track leaves every slot of the ring holding the head far away.
    const Vec3 far(100, 0, 0);
    record(Replay::Capacity, far);
    replay->Clear();
    // Then the head's visual is gone while the rest is recorded here.
    scene.DestroyImmediate(first->BoneVis(2));
    ASSERT_EQ(figure.BoneVis(2), nullptr);
    record(30, Vec3(0));
    ASSERT_TRUE(replay->CanPlay());

    PlayerVisual* second = makeVisual("Second");
    figure.Set(second);
    Object* head = second->BoneVis(2);
    const Vec3 headAt(-5, 0, 0);
    head->SetPosition(headAt);
    replay->Begin(&figure);
    ASSERT_TRUE(replay->Playing());
    for (float dt : {0.0f, 0.3f, 0.4f}) {
        replay->Play(dt);
        EXPECT_EQ(second->BoneVis(1)->Position(), Vec3(0, 0.5f, 0));
        EXPECT_FALSE(head->ActiveInHierarchy()) << "a bone absent when recorded is not drawn";
        EXPECT_EQ(head->Position(), headAt) << "and not moved to an older recording's pose";
        EXPECT_EQ(replay->Focus(), Vec3(0, 0.5f + Replay::FocusLift, 0));
    }
    replay->End();
    EXPECT_TRUE(head->ActiveInHierarchy()) << "the figure is whole again after the replay";

    // The export reads the same poses: it is told which bones have none.
    Vec3 pos[3]{Vec3(0.0f), Vec3(0.0f), headAt}, focus(0.0f);
    Quat rot[3];
    uint8_t present[3]{};
    bool trail = true;
    ASSERT_TRUE(replay->PoseAt(replay->At(5).T, 3, pos, rot, focus, trail, present));
    EXPECT_EQ(std::vector<uint8_t>(present, present + 3), (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(pos[1], Vec3(0, 0.5f, 0));
    EXPECT_EQ(pos[2], headAt);
}

TEST(ReplayTables, SpeedsAndAnglesCycle) {
    Replay r;
    const std::vector<std::pair<float, float>> cases{{0.25f, 0.35f}, {0.35f, 0.5f}, {0.5f, 1.0f},
                                                     {1.0f, 0.25f},  {0.3f, 0.25f}, {2.0f, 0.25f}};
    for (auto [from, to] : cases) {
        r.Speed = from;
        r.NextSpeed();
        EXPECT_EQ(r.Speed, to) << from;
    }
    EXPECT_EQ(r.Angle, 0);
    for (int want : {1, 2, 3, 0}) {
        r.NextAngle();
        EXPECT_EQ(r.Angle, want);
    }
}

}  // namespace
}  // namespace tw
