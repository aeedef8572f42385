#pragma once
// Keeps the last six seconds of the athlete's visible pose and plays them back. While a track
// is played every bone's world position and rotation (and whether the trails stream) go into
// a fixed ring of samples, one at most every 0.025 s of game time. On request the frozen game
// shows the ring again on the same figure, looped, at a chosen slow speed, and the camera
// orbits it from one of four angles through Focus and Angle.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "game/core/RunRecord.h"
#include "game/core/Texts.h"

namespace tw {

class Object;

class Replay : public Component {
public:
    /// What the replay records and poses: the athlete's visual figure, seen through the few
    /// things the replay needs of it (the run flow adapts the athlete's visual to this).
    class Figure {
    public:
        virtual ~Figure() = default;
        virtual int BoneCount() const = 0;
        /// The i-th bone's visual object (0 pelvis, 1 torso, 2 head, then arms and legs);
        /// null when it is gone.
        virtual Object* BoneVis(int i) const = 0;
        virtual bool TrailOn() const = 0;
        virtual void SetTrails(bool on) = 0;
        /// While on the figure keeps the pose it is given instead of following its bodies.
        virtual void SetPlayback(bool on) = 0;
        /// The clock the trails age on (none: game time) and forgetting their points.
        virtual void SetTrailClock(std::optional<double> now) = 0;
        virtual void ClearTrails() = 0;
        /// Trails not drawn at all (pictures of another moment than the screen's).
        virtual void HideTrails(bool hidden) = 0;
    };

    /// One recorded frame, as stored in the ring.
    struct Sample {
        /// Game time of the sample.
        double T = 0;
        bool Trail = false;
        /// BoneCount() positions and rotations.
        const Vec3* Pos = nullptr;
        const Quat* Rot = nullptr;
        /// Per bone, 1 when it had a visual; an absent bone's pose is zero.
        const uint8_t* Present = nullptr;
    };

    /// Seconds of game time kept.
    static constexpr float Length = 6.0f;
    /// Least game time between two samples.
    static constexpr float SampleStep = 0.025f;
    static constexpr int Capacity = 300;
    /// Bone count the ring is sized for up front; another count resizes it once.
    static constexpr int ExpectedBones = 11;
    /// Replay time the last pose is held before the loop starts again.
    static constexpr float LoopHold = 0.6f;
    /// The focus sits this far above the torso.
    static constexpr float FocusLift = 0.3f;

    static constexpr std::array<float, 4> Speeds{0.25f, 0.35f, 0.5f, 1.0f};
    static constexpr std::array<Tx, 4> AngleNames{Tx::AngleSide, Tx::AngleFront, Tx::AngleTop,
                                                  Tx::AngleBelow};

    /// The figure to record this frame, or null (not playing a track, no athlete). Unset:
    /// nothing is recorded. The run flow fills it.
    std::function<Figure*()> Source;

    /// Every sample taken also goes to this whole run's record (none: only the ring), timed
    /// from game time KeepFrom. The run flow points it at the run being recorded.
    RunRecord* Keep = nullptr;
    double KeepFrom = 0;

    /// Playback speed factor; kept between replays and runs.
    float Speed = 0.35f;
    /// Camera angle 0..3; kept between replays and runs.
    int Angle = 0;

    Replay();

    /// Starts playback on f when enough is recorded; otherwise nothing.
    void Begin(Figure* f);
    /// Stops playback and hands the figure back to its bodies.
    void End();
    /// Forgets every sample (a track was unloaded).
    void Clear();
    /// 0.25 → 0.35 → 0.5 → 1 → 0.25; a speed not in the table goes to 0.25.
    void NextSpeed();
    void NextAngle();

    /// Takes a sample of f now unless the last one is younger than SampleStep.
    void Record(Figure& f);
    /// Advances playback by dt seconds of real time and poses the figure.
    void Play(float dt);

    bool Playing() const { return playing; }
    /// Playback position 0..1.
    float Progress() const { return progress; }
    /// The point the replay camera looks at.
    Vec3 Focus() const { return focus; }
    /// Seconds of recorded game time from the oldest sample.
    float PlayTime() const { return playT; }
    /// Counts the starts of playback and of each loop: a new value tells the camera to cut to
    /// its framing instead of gliding there from wherever the last pose left it.
    int Loops() const { return loops; }
    int Count() const { return count; }
    int Bones() const { return bones; }
    /// Newest minus oldest sample time; 0 with fewer than two samples.
    float Duration() const;
    bool CanPlay() const { return count > 10 && Duration() > 0.5f; }
    /// Sample i, 0 the oldest.
    Sample At(int i) const;
    /// Bytes held by the ring.
    size_t MemoryBytes() const;

    /// The pose at recorded game time t (clamped into the ring): interpolated bone i into
    /// pos[i], rot[i] for i below n; the torso-based focus; the trail flag. False when fewer
    /// than two samples exist. A bone absent from one of the two samples takes the other's
    /// pose; one absent from both is left as it is in pos and rot. present[i] (when given)
    /// tells which bones got a pose. Without a recorded torso the focus stays as it is.
    bool PoseAt(double t, int n, Vec3* pos, Quat* rot, Vec3& focusOut, bool& trail,
                uint8_t* present = nullptr) const;

    /// Takes over every sample of `from` (playback state and settings stay); reuses this
    /// ring's memory when the bone counts agree.
    void CopySamples(const Replay& from);

    /// Poses the figure at the current play time again (someone else posed it meanwhile).
    void Refresh();

    /// Playback, ahead of the late updates: the camera (whichever of the two runs first)
    /// frames this frame's pose, and cuts on the very frame a loop starts.
    void Update() override;
    /// Recording.
    void OnAfterRender() override;

private:
    int Slot(int i) const { return (i + head - count + 2 * Capacity) % Capacity; }
    /// Sizes the ring for n bones (allocates only when n changes).
    void Reserve(int n);
    /// Poses the target at recorded time t and moves the focus.
    void Pose(double t);

    std::vector<double> times;
    std::vector<uint8_t> trails;
    std::vector<Vec3> positions;  // slot-major: slot * bones + bone
    std::vector<Quat> rotations;
    std::vector<uint8_t> present;  // as positions: the bone had a visual
    int sized = 0;                 // bone count the arrays are sized for
    int head = 0;
    int count = 0;
    int bones = 0;
    double lastSample = -1.0;

    bool playing = false;
    float progress = 0.0f;
    Vec3 focus{0.0f};
    float playT = 0.0f;
    int loops = 0;
    /// The trails' clock during playback: recorded seconds played, never looping back.
    double trailClock = 0.0;
    Figure* target = nullptr;
    std::vector<Vec3> posePos;
    std::vector<Quat> poseRot;
    std::vector<uint8_t> posePresent;
    /// Bones of the target this playback hid (absent when recorded); shown again at End.
    std::vector<uint8_t> hidden;
};

}  // namespace tw
