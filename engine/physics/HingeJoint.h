#pragma once
// A hinge between this object's rigid body and a connected body (or the fixed world): one free
// rotation about Axis, optional limits, and an optional spring drive.
//
// Realised as a 6-dof-spring2 constraint with this body as body A. The spring is not Bullet's
// own spring but an implicit PD in the motor row: the row's target velocity is
// k·(target − angle)/d and its softness is set from d, so the solved impulse gives
// torque = k·(target − angle) − d·(relative angular velocity after the step). Limits are
// measured about the middle of their range, so ranges wider than 180° (a 270° shoulder) work.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"

class btGeneric6DofSpring2Constraint;

namespace tw {

class PhysicsWorld;
class RigidBody;

/// Degrees.
struct JointLimits {
    float Min = 0.0f;
    float Max = 0.0f;
    /// Restitution at the stops, 0..1.
    float Bounciness = 0.0f;
};

/// Spring in N·m/rad, damper in N·m·s/rad, target in degrees.
struct JointSpring {
    float Spring = 0.0f;
    float Damper = 0.0f;
    float TargetPosition = 0.0f;
};

class HingeJoint : public Component {
public:
    HingeJoint();
    ~HingeJoint() override;

    /// Null joins the body to the fixed world.
    RigidBody* ConnectedBody() const { return connected.Get(); }
    void SetConnectedBody(RigidBody* body);

    /// Pivot in this object's local frame.
    Vec3 Anchor() const { return anchor; }
    void SetAnchor(Vec3 a);
    /// Hinge axis in this object's local frame.
    Vec3 Axis() const { return axis; }
    void SetAxis(Vec3 a);

    /// When on (the default), the connected anchor is taken where the anchor is when the
    /// joint forms; when off, ConnectedAnchor is used as given.
    bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on);
    /// Pivot in the connected body's local frame, or in world coordinates without one.
    Vec3 ConnectedAnchor() const { return connectedAnchor; }
    void SetConnectedAnchor(Vec3 a);

    bool UseLimits() const { return useLimits; }
    void SetUseLimits(bool on);
    JointLimits Limits() const { return limits; }
    void SetLimits(JointLimits l);

    bool UseSpring() const { return useSpring; }
    void SetUseSpring(bool on) { useSpring = on; }
    JointSpring Spring() const { return spring; }
    void SetSpring(JointSpring s) { spring = s; }

    /// Whether the two joined bodies collide with each other (off by default).
    bool EnableCollision() const { return enableCollision; }
    void SetEnableCollision(bool on);
    /// Accepted for compatibility; the solver has no preprocessing step to skip.
    bool EnablePreprocessing() const { return enablePreprocessing; }
    void SetEnablePreprocessing(bool on) { enablePreprocessing = on; }

    /// Rotation of this body relative to the connected one about the axis, in degrees, zero
    /// in the pose where the joint formed, within 180° of the middle of the limits.
    float Angle() const;
    /// Its rate, degrees per second.
    float Velocity() const;
    /// Whether the constraint is in the world (both bodies exist and are simulated).
    bool IsFormed() const { return constraint != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    struct Frame {
        Vec3 p{0.0f};
        Quat q{1, 0, 0, 0};
    };

    // Called by the world.
    bool InvolvesBody(const RigidBody* b) const;
    void Form();
    void Break();
    void ApplyFrames();
    void ApplyAxes();
    void Drive(float dt);
    float Centre() const;
    RigidBody* OwnBody() const;

    Ref<RigidBody> connected;
    bool connectedToBody = false;  // a connected body was given (its loss breaks the joint)
    Vec3 anchor{0.0f};
    Vec3 axis{0, 0, 1};
    bool autoConnectedAnchor = true;
    Vec3 connectedAnchor{0.0f};
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool enableCollision = false;
    bool enablePreprocessing = true;

    PhysicsWorld* world = nullptr;
    size_t slot = 0;
    bool configured = false;  // frames fixed (the reference pose taken)
    Frame frameA;             // joint frame in body A's object frame (unscaled)
    Frame frameB;             // in body B's object frame, or the world
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    // A broken joint's constraint, whose storage the next Form builds in: a joint that leaves
    // and re-forms (a body back in the world) allocates nothing.
    std::unique_ptr<btGeneric6DofSpring2Constraint> spare;
    bool planar = false;  // both bodies keep to their plane: redundant rows dropped
};

}  // namespace tw
