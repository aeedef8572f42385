#pragma once
// Moves the main camera once per frame, after every other per-frame update: side-on behind
// the athlete during play, a fixed framing of the demo trampoline in the menus. Crashes shake
// it, hard bounces widen its field of view for a moment. Everything here runs on real time,
// so the camera stays smooth in slow motion and keeps settling while the game is paused.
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
    /// Orbit the replayed athlete, seen through ReplaySource's focus and angle. The orbit
    /// arrives with the replay player; until then this mode keeps the play framing.
    bool ReplayMode = false;
    Ref<Replay> ReplaySource;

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
    Camera* Cam();
    /// Uniform in the unit disc.
    Vec2 RandomInCircle();

    Vec3 vel{0.0f};
    float shake = 0.0f;
    float kick = 0.0f;
    Ref<Camera> cam;
    std::minstd_rand rng{20240611u};
};

}  // namespace tw
