#pragma once
// The athlete: eleven rigid bodies in the track's plane joined by ten driven hinges, the pose
// springs that steer them, the motion states (standing, flying, hanging on a bar, crashed), the
// trampoline bounce, the bar grab and swing, and what each contact with a surface means.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/Contact.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "game/athlete/BodyPart.h"
#include "game/athlete/PlayerState.h"
#include "game/core/Ctl.h"
#include "game/core/InputState.h"
#include "game/core/TrickResult.h"
#include "game/progress/Skin.h"

namespace tw {

class Bar;
class HingeJoint;
class Object;
class PlayerVisual;
class RigidBody;
class ScoreSystem;
class Surface;
class Trampoline;
struct PhysicMaterial;

class PlayerController : public Component {
public:
    /// Target angles of the ten drives, degrees.
    struct Pose {
        float Neck = 0, Waist = 0, Shoulder = 0, Elbow = 0, Hip = 0, Knee = 0, Split = 0;
        constexpr Pose() = default;
        constexpr Pose(float neck, float waist, float shoulder, float elbow, float hip, float knee,
                       float split)
            : Neck(neck),
              Waist(waist),
              Shoulder(shoulder),
              Elbow(elbow),
              Hip(hip),
              Knee(knee),
              Split(split) {}
    };

    /// One driven hinge: the spring toward Target is pushed to the joint by ApplyDrives.
    struct Drive {
        RigidBody* Child = nullptr;
        RigidBody* Parent = nullptr;
        HingeJoint* Joint = nullptr;
        /// Moment of inertia of the child about the joint axis, kg·m².
        float Inertia = 0;
        /// Natural angular frequency before strength, rad/s.
        float Freq = 0;
        float Target = 0;
        float LastK = -1;
        float LastTarget = 9999;
        /// The pivot relative to the build origin, and the inertia given to Connect (≤ 0:
        /// from the child's shape): a respawn seats the joint again from them.
        Vec3 Offset{0.0f};
        float InertiaOverride = -1;
    };

    static const Pose PStand;
    static const Pose PCrouch;
    static const Pose PRelaxed;
    static const Pose PLayout;
    static const Pose PTuck;
    static const Pose PPike;
    static const Pose PArch;
    static const Pose PStar;
    static const Pose PReach;
    static const Pose PTwistHug;
    static const Pose PHang;
    static const Pose PBarPike;
    static const Pose PBarArch;
    static const Pose PLimp;

    /// Planar freezing: position z, rotation x and y.
    static constexpr int BaseC = 56;
    /// The standing pelvis also keeps its rotation about z.
    static constexpr int StandingPelvisC = 120;
    static constexpr float AirDrift = 2.0f;
    static constexpr float MaxDriftSpeed = 5.0f;
    /// Spin (rad/s) above which a straight body in the air still counts as a layout.
    static constexpr float LayoutSpin = 1.0f;
    static constexpr float ArmLen = 0.3f;
    static constexpr float GrabRadius = 0.45f;
    /// Natural frequency factor of the shoulders and elbows while hanging from a bar.
    static constexpr float BarArmStrength = 3.0f;
    /// Global multiplier on every drive's stiffness and damping.
    static inline float SpringScale = 1.0f;

    /// After every trampoline bounce of a player's athlete; true for a boosted one.
    static inline Event<bool> Bounced;
    /// Every recognised trick of a player's athlete.
    static inline Event<const TrickResult&> TrickDone;
    // What the run flow must hear about; listeners tell the current athlete from others.
    /// The safety net caught a player's athlete.
    static inline Event<PlayerController*> Netted;
    /// Feet set down on a platform of a player's athlete (the checkpoint's place).
    static inline Event<PlayerController*, Surface*, Vec3> Landed;
    /// Any athlete landed on a finish platform.
    static inline Event<PlayerController*> Finished;
    /// Any athlete crashed.
    static inline Event<PlayerController*> Crashed;
    /// A player's athlete asked to go back to the start.
    static inline Event<PlayerController*> ResetAsked;
    /// A hard clean bounce of a player's athlete: camera kick strength.
    static inline Event<float> HardBounce;

    InputState* Controls = nullptr;
    /// None for the menu demo athlete.
    ScoreSystem* Score = nullptr;
    bool IsDemo = false;
    /// Every control reads as released (after the finish).
    bool Locked = false;

    /// A new athlete "Player" under parent, built standing 3 cm above feet.
    static PlayerController* Spawn(Vec3 feet, InputState* controls, ScoreSystem* score,
                                   bool airborne, Object* parent, const Skin& skin);
    /// The same athlete again as Spawn would build it at feet, reusing its objects: bodies,
    /// joints, simulation entries, state, timers and the visual as a new one's.
    void Respawn(Vec3 feet, InputState* controls, ScoreSystem* score, bool airborne);
    /// How often Respawn brought this athlete back.
    int Respawns() const { return respawns; }
    /// The skin the visual wears.
    const Skin& Look() const { return look; }

    /// Builds the body with its origin (the feet) at o; parts and joints are placed by their
    /// offsets from it.
    void Build(Vec3 o, const Skin& skin);
    RigidBody* NewPart(const std::string& name, PartKind kind, Vec3 offset, float mass,
                       Vec3 comLocal, float w, float h);
    static void Box(RigidBody* rb, Vec3 pos, Vec3 size, Color c);
    static void Capsule(RigidBody* rb, float len, float thick);
    Drive* Connect(RigidBody* child, RigidBody* parent, Vec3 offset, float freq, float minDeg,
                   float maxDeg, float inertiaOverride);
    void ApplySkin(const Skin& skin);
    /// One diagnostic line: each joint's relative angle, target and measured hinge angle.
    std::string DebugJoints() const;

    // --- whole-body measures ---
    Vec3 Com() const;
    Vec3 ComputeComVel() const;
    /// Mass-weighted angular velocity about z, rad/s; negative turns forward.
    float BodyOmega() const;
    float BodyOmegaValue() const { return BodyOmega(); }
    /// y of the torso's up axis: 1 upright, −1 head down.
    float Upright() const;
    Vec3 ViewPos() const;
    /// The torso's rotation about z, degrees in [0, 360).
    float TorsoAngle() const;
    Vec3 FeetPos() const;
    Vec3 HandPos(int s) const;
    bool FeetTouching() const;
    /// A rigid turn of the whole body about its centre of mass; the centre's velocity stays.
    void AddBodySpin(float dOmega);

    // --- drives and controls ---
    void SetPose(const Pose& p);
    void ApplyDrives(float dt);
    bool Held(Ctl c) const;
    bool Pressed(Ctl c);

    // --- state ---
    PlayerState State() const { return state; }
    PlayerVisual* Visual() const { return visual; }
    /// Centre-of-mass velocity at the end of the last physics step.
    Vec3 ComVelocity() const { return lastComVel; }
    /// The level's gravity scale times the player's gravity level; 1 without a level.
    static float GravityScale();
    float FlipProgress() const { return flipAccum; }
    float TwistAngle() const { return twistAngle; }
    float TwistVelocity() const { return twistVel; }
    float Strength() const { return strength; }
    float TotalMass() const { return totalMass; }
    Surface* StandingOn() const { return standingOn.Get(); }
    Bar* HeldBar() const { return bar.Get(); }
    int SwingStreak() const { return swingStreak; }
    float SwingAccum() const { return swingAccum; }
    const std::vector<RigidBody*>& Parts() const { return parts; }
    const std::vector<std::unique_ptr<Drive>>& Drives() const { return drives; }
    const std::vector<HingeJoint*>& GrabJoints() const { return grabJoints; }
    RigidBody* Pelvis() const { return pelvis; }
    RigidBody* Torso() const { return torso; }
    RigidBody* Head() const { return head; }

    /// Rebound speed of a bounce before BounceMul: impactVy is the centre of mass's vertical
    /// velocity at impact, g the square root of the gravity scale.
    static float ReboundSpeed(const Trampoline& t, float impactVy, bool clean, bool straight,
                              bool otherHeld, float g);

    // --- contacts ---
    /// points: where the part touches, normals from the surface toward the part; none means
    /// a touch of the surface's top.
    void OnPartContact(BodyPart* part, Surface* s, std::span<const ContactPoint> points = {});
    void Crash(const std::string& reason);
    /// The reason of the crash that ended this athlete; empty while it has not crashed.
    const std::string& CrashReason() const { return crashReason; }

    // --- bar ---
    Bar* NearestBar(float range) const;

    void FixedUpdate() override;

private:
    // states
    void EnterAir();
    void EnterStanding();
    void BeginFlight();
    void Jump(float vx, float vy);
    void UpdateStanding(float dt, bool pTuck, bool pArch, bool pStraight, bool pTwist);
    bool UpdateAir(float dt);
    void UpdateTwist(float dt, bool twisting);
    void SelfRight(float w, float dt);
    void AddDrift(float sign, float dt);
    void SetPelvisConstraints(int flags);
    /// Every body's velocity set to v, angular velocity to w (about z).
    void SetAllVelocities(Vec3 v, float w);
    void ScaleAllVelocities(float fx, float fy);

    // tricks
    TrickResult TakeTrick();
    void ReportTrick(const TrickResult& r);

    // bounce
    void Bounce(BodyPart* part, Trampoline* t);

    // bar
    void TryGrab();
    void Grab(Bar* b);
    void UpdateBar(float dt);
    void ReleaseBar(bool boost);
    void DropGrabJoints();

    // contacts
    void Land(Surface* s);
    bool TwistSettled() const;

    /// The joint's anchor and drive inertia for the body as it stands at the build origin.
    void SeatJoint(Drive& d);

    static float ZAngle(Quat q);
    /// d in degrees wrapped into (−180, 180].
    static float WrapSigned(float d);

    static inline std::shared_ptr<const PhysicMaterial> bodyMaterial;

    // Respawn (PlayerControllerReset.cpp) puts every field below back as a new athlete has
    // it: a field added here needs its line there.
    PlayerState state = PlayerState::Airborne;
    std::string crashReason;
    PlayerVisual* visual = nullptr;

    std::vector<RigidBody*> parts;
    std::vector<Vec3> partOffsets;  // from the build origin, as Build placed them
    Vec3 buildOrigin{0.0f};
    Skin look;
    int respawns = 0;
    std::vector<BodyPart*> bodyParts;
    std::unordered_map<const RigidBody*, float> partIc;
    std::unordered_map<const RigidBody*, Vec3> partCom;
    std::unordered_map<const RigidBody*, float> partMass;
    std::vector<std::unique_ptr<Drive>> drives;
    std::vector<HingeJoint*> grabJoints;

    RigidBody* pelvis = nullptr;
    RigidBody* torso = nullptr;
    RigidBody* head = nullptr;
    std::array<RigidBody*, 2> upperArm{}, lowerArm{}, thigh{}, shin{};
    std::array<BodyPart*, 2> shinParts{};
    Drive* neck = nullptr;
    Drive* waist = nullptr;
    std::array<Drive*, 2> shoulder{}, elbow{}, hip{}, knee{};
    float totalMass = 0;
    float strength = 1;
    std::array<int32_t, InputState::Count> seen{};

    // flight record and motion
    float flipAccum = 0;
    float lastTorsoAngle = 0;
    float twistAngle = 0;
    float twistVel = 0;
    float twistAtTakeoff = 0;
    float starTime = 0, tuckTime = 0, pikeTime = 0, layoutTime = 0;
    float starAmount = 0;
    double jumpGraceUntil = -1;
    double crouchUntil = -1;
    double bounceCooldownUntil = -1;
    double grabCooldownUntil = -1;
    float offFeetTime = 0;
    Vec3 lastComVel{0.0f};
    Ref<Surface> standingOn;

    // bar
    Ref<Bar> bar;
    float swingAccum = 0;
    float lastSwingAngle = 0;
    int swingStreak = 0;
    int swingDir = 0;
};

inline const PlayerController::Pose PlayerController::PStand{0, 0, 8, 12, 0, 0, 0};
inline const PlayerController::Pose PlayerController::PCrouch{-10, -20, 35, 30, 55, -85, 0};
inline const PlayerController::Pose PlayerController::PRelaxed{0, -5, 60, 25, 10, -15, 0};
inline const PlayerController::Pose PlayerController::PLayout{0, 0, 175, 0, 0, 0, 0};
inline const PlayerController::Pose PlayerController::PTuck{-25, -25, 70, 70, 120, -135, 0};
inline const PlayerController::Pose PlayerController::PPike{-15, -30, 80, 0, 115, 0, 0};
inline const PlayerController::Pose PlayerController::PArch{15, 22, 170, 0, -35, -30, 0};
inline const PlayerController::Pose PlayerController::PStar{0, 0, 140, 0, 0, 0, 38};
inline const PlayerController::Pose PlayerController::PReach{0, -10, 165, 0, 100, -110, 0};
inline const PlayerController::Pose PlayerController::PTwistHug{0, 0, 25, 130, 0, 0, 0};
inline const PlayerController::Pose PlayerController::PHang{0, 0, 175, 0, 10, 0, 0};
inline const PlayerController::Pose PlayerController::PBarPike{-10, -15, 175, 0, 75, 0, 0};
inline const PlayerController::Pose PlayerController::PBarArch{10, 15, 175, 0, -30, -25, 0};
inline const PlayerController::Pose PlayerController::PLimp{0, 0, 90, 20, 20, -20, 0};

}  // namespace tw
