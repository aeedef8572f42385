#pragma once
// A simulated body on its object. Colliders on the object and its children (down to the next
// rigid body) make its shape; mass is spread over them by volume, which places the centre of
// mass and the inertia tensor. The object follows the body after every physics step; moving the
// object from game code teleports the body.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

class btRigidBody;
class btCollisionShape;
class btEmptyShape;

namespace tw {

class Collider;
class HingeJoint;
class PhysicsWorld;

/// Freeze flags for SetConstraints (combine with |).
struct RigidBodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 2;
    static constexpr int FreezePositionY = 4;
    static constexpr int FreezePositionZ = 8;
    static constexpr int FreezeRotationX = 16;
    static constexpr int FreezeRotationY = 32;
    static constexpr int FreezeRotationZ = 64;
    static constexpr int FreezePosition = 14;
    static constexpr int FreezeRotation = 112;
    static constexpr int FreezeAll = 126;
};

enum class ForceMode {
    Force,           // N, spread over the next step
    Acceleration,    // m/s², mass ignored
    Impulse,         // N·s, at once
    VelocityChange,  // m/s, at once, mass ignored
};

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float Mass() const { return mass; }
    void SetMass(float kg);
    /// Linear and angular damping: each step v *= 1 / (1 + drag · dt).
    float Drag() const { return drag; }
    void SetDrag(float d) { drag = d < 0 ? 0 : d; }
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float d) { angularDrag = d < 0 ? 0 : d; }

    /// RigidBodyConstraints flags. Freezing an axis also zeroes the velocity already on it.
    int Constraints() const { return constraints; }
    void SetConstraints(int flags);

    /// Show the object between the last two physics states each frame instead of at the last.
    bool Interpolation() const { return interpolation; }
    void SetInterpolation(bool on) { interpolation = on; }

    /// Continuous collision: when a step would move some point of the body further than its
    /// thinnest half-dimension, each of its shapes is swept along the step (turning included)
    /// and a contact is set up ahead of time where one would enter something, so the step
    /// closes the gap and no more.
    bool ContinuousCollision() const { return continuous; }
    void SetContinuousCollision(bool on) { continuous = on; }

    /// Solver iterations this body asks for; the world solves with the largest request.
    int SolverIterations() const { return solverIterations; }
    void SetSolverIterations(int n) { solverIterations = n < 1 ? 1 : n; }
    /// Kept for the record: Bullet's solver has no separate velocity pass.
    int SolverVelocityIterations() const { return solverVelocityIterations; }
    void SetSolverVelocityIterations(int n) { solverVelocityIterations = n < 1 ? 1 : n; }

    /// Angular speed limit in rad/s, applied after every step.
    float MaxAngularVelocity() const { return maxAngularVelocity; }
    void SetMaxAngularVelocity(float w) { maxAngularVelocity = w < 0 ? 0 : w; }

    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool on);

    /// Kinematic bodies are moved by MovePosition/MoveRotation (or teleported) and push
    /// dynamic bodies without being pushed back.
    bool IsKinematic() const { return kinematic; }
    void SetKinematic(bool on);

    /// Bodies never sleep unless allowed: a sleeping body ignores velocity a game sets later.
    bool SleepAllowed() const { return sleepAllowed; }
    void SetSleepAllowed(bool on);

    // --- state (the physics pose, which the object shows unless interpolated) ---
    Vec3 Position() const;
    Quat Rotation() const;
    /// Teleport now (the object follows); velocities are kept.
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// World axes, rad/s.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    /// Velocity of the body's material at a world point.
    Vec3 PointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    /// Kinematic: reach this pose during the next physics step, moving (and carrying what rests
    /// on it) with the velocity that implies. Dynamic: teleport.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    /// Centre of mass in the object's frame and in the world.
    Vec3 CenterOfMass() const;
    Vec3 WorldCenterOfMass() const;
    /// Principal moments of inertia and the rotation of their axes in the object's frame.
    Vec3 InertiaTensor() const;
    Quat InertiaTensorRotation() const;

    /// Whether the body is in a physics world now.
    bool IsSimulated() const { return inWorld; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class HingeJoint;

    struct Pose {
        Vec3 p{0.0f};
        Quat q{1, 0, 0, 0};
    };

    // Called by the world.
    void Rebuild();
    void LeaveWorld();
    void Teleport();
    void ReadBack();
    void RecordStamps();
    void ApplyFactors();
    Pose PhysicsPose() const;
    void WritePose(const Pose& pose);
    void EnsureSynced() const;
    void Activate();

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    int constraints = 0;
    bool interpolation = false;
    bool continuous = false;
    int solverIterations;
    int solverVelocityIterations;
    float maxAngularVelocity;
    bool useGravity = true;
    bool kinematic = false;
    bool sleepAllowed = false;

    PhysicsWorld* world = nullptr;
    size_t slot = 0;
    bool inWorld = false;
    bool shapeDirty = true;
    std::unique_ptr<btEmptyShape> emptyShape;
    std::unique_ptr<btCollisionShape> compound;  // when more than one collider
    std::vector<float> childMasses;              // its children's shares, kept between builds
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders;  // in compound child order
    Pose comLocal;                     // centre-of-mass frame in the object's frame
    Vec3 inertia{1.0f};
    float thinnest = 0.0f;   // half of the thinnest shape dimension: the step a sweep needs
    float reach = 0.0f;      // furthest shape point from the centre of mass
    bool fast = false;       // this step moves it far enough to need contacts ahead of time
    Pose previous, current;  // object poses after the last two steps
    bool displaced = false;  // the object shows an interpolated pose
    uint64_t stamp = 0;
    bool hasTargetPosition = false, hasTargetRotation = false;
    Vec3 targetPosition{0.0f};
    Quat targetRotation{1, 0, 0, 0};
    bool moving = false;  // a kinematic move under way in this step, ending at moveEnd
    Pose moveEnd;
    Vec3 preVelocity{0.0f}, preAngularVelocity{0.0f};  // before the step's solve
};

}  // namespace tw
