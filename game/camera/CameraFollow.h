#pragma once
// Moves the main camera once per frame, after every other per-frame update: side-on behind
// the athlete during play, a fixed framing of the demo trampoline in the menus, and around the
// replayed athlete from one of four angles while the replay plays. Crashes shake
// it, hard bounces widen its field of view for a moment. Everything here runs on real time,
// so the camera stays smooth in slow motion and keeps settling while the game is paused.
#include <array>
#include <functional>
#include <random>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

namespace tw {

class Replay;

class CameraFollow : public Component {
public:
    /// What the camera frames, read every time it places itself (each late update and on
    /// Snap). The game manager fills it from its level and athlete:
    ///
    ///     follow->ReadTarget = [gm = Ref<GameManager>(this)] {
    ///         CameraFollow::Target t;
    ///         Level* level = gm ? gm->Level.Get() : nullptr;
    ///         if (!level) return t;
    ///         t.HasLevel = true;
    ///         t.Spawn = level->Spawn;
    ///         if (PlayerController* p = gm->Player.Get()) {
    ///             t.HasAthlete = true;
    ///             t.ViewPos = p->ViewPos();    // torso position
    ///             t.ComVelocity = p->ComVelocity;  // from the last physics step
    ///         }
    ///         return t;
    ///     };
    struct Target {
        /// A game manager with a level; without one the camera stays where it is.
        bool HasLevel = false;
        /// The level's spawn point (the menu and no-athlete framings hang off it).
        Vec3 Spawn{0.0f};
        bool HasAthlete = false;
        /// The athlete's torso position.
        Vec3 ViewPos{0.0f};
        /// The athlete's centre-of-mass velocity from the last physics step.
        Vec3 ComVelocity{0.0f};
    };

    /// Vertical field of view at rest, degrees.
    static constexpr float BaseFov = 45.0f;
    /// Play and menu rotation: 4 degrees of pitch down.
    static const Quat NormalRot;

    /// Source of the framed target; unset reads as "no level".
    std::function<Target()> ReadTarget;
    /// Frame the menu demo instead of following the athlete.
    bool MenuMode = false;
    /// Orbit the replayed athlete, seen through ReplaySource's focus and angle.
    bool ReplayMode = false;
    Ref<Replay> ReplaySource;

    /// Field of view the replay eases toward, degrees.
    static constexpr float ReplayFov = 40.0f;
    static constexpr float ReplaySmoothTime = 0.35f;
    /// Camera offsets from the replay's focus, by the replay's Angle: close side view, from
    /// ahead, from above, from below.
    static constexpr std::array<Vec3, 4> ReplayOffsets{
        Vec3(0.6f, 0.5f, -5.5f), Vec3(5.5f, 1.0f, -4.0f), Vec3(0.5f, 7.5f, -4.5f),
        Vec3(-3.0f, -1.6f, -4.5f)};

    /// One frame of the replay framing: smooths pos toward focus + the angle's offset, turns
    /// rot to look at focus and eases fov toward ReplayFov. A focus that is not finite leaves
    /// pos where it was and zeroes vel. Shared with the replay's export, which frames its
    /// pictures the same way.
    static void ReplayStep(Vec3& pos, Quat& rot, float& fov, Vec3& vel, Vec3 focus, int angle,
                           float dt);

    /// The replay framing at once: pos at focus + the angle's offset, rot looking at focus,
    /// fov at ReplayFov. A focus that is not finite changes nothing.
    static void ReplayCut(Vec3& pos, Quat& rot, float& fov, Vec3 focus, int angle);

    /// Raises the shake amplitude (metres) to at least amount.
    void Shake(float amount);
    /// Raises the field-of-view widening (degrees) to at least amount.
    void Kick(float amount);
    /// Jumps to the desired position and drops the smoothing's velocity.
    void Snap();

    /// Where the camera wants to be this frame.
    Vec3 Desired() const;

    float ShakeAmount() const { return shake; }
    float KickAmount() const { return kick; }

    void LateUpdate() override;

private:
    static constexpr float SmoothTime = 0.2f;
    static constexpr float ShakeDecay = 1.5f;  // metres per second
    static constexpr float KickDecay = 12.0f;  // degrees per second

    void FollowPlay(float dt);
    void FollowReplay(const Replay& r, float dt);
    Camera* Cam();
    /// Uniform in the unit disc.
    Vec2 RandomInCircle();

    Vec3 vel{0.0f};
    /// The replay loop last framed; another one (or a replay newly entered) is cut to.
    int replayLoop = -1;
    bool inReplay = false;
    float shake = 0.0f;
    float kick = 0.0f;
    Ref<Camera> cam;
    std::minstd_rand rng{20240611u};
};

}  // namespace tw
