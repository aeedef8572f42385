/*
 * Joins a body to another one, or to the fixed world, through a Bullet six-axis constraint that
 * turns about one axis. Form takes the reference frames once, builds the constraint and adds it to
 * the world; Break takes it out and keeps its storage. Setters that change the geometry discard
 * the reference and break the joint, while limits are updated on the live constraint. Drive turns
 * the spring settings into a motor target or a torque, and Angle and Velocity read the result
 * back.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
// Bullet's 6-dof axes: 0..2 linear, 3..5 angular; the hinge turns about the frames' z (5).
constexpr int HingeAxis = 5;
constexpr float PinErp = 0.8f;    // halves the joint opening of a hard tumble
constexpr float LimitErp = 1.0f;  // stops exactly at a limit
constexpr float MaxDriveImpulse = 1e9f;

using C = RigidBodyConstraints;
constexpr int PlanarFlags = C::FreezePositionZ | C::FreezeRotationX | C::FreezeRotationY;

btTransform ToBt(Vec3 p, Quat q) {
    return bt::MakeTransform(p, q);
}
}  // namespace

HingeJoint::HingeJoint() = default;

HingeJoint::~HingeJoint() {
    if (world) world->Remove(this);
}

void HingeJoint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void HingeJoint::OnDisable() {
    if (world) world->Remove(this);
}

// --- settings ---

void HingeJoint::SetConnectedBody(RigidBody* body) {
    connected = body;
    // Tells a connected body that has gone from one that was never given: the first keeps Form
    // from joining, the second means the fixed world.
    connectedToBody = body != nullptr;
    configured = false;
    Break();
}

void HingeJoint::SetAnchor(Vec3 a) {
    anchor = a;
    configured = false;
    Break();
}

void HingeJoint::SetAxis(Vec3 a) {
    axis = a;
    configured = false;
    Break();
}

void HingeJoint::SetAutoConfigureConnectedAnchor(bool on) {
    autoConnectedAnchor = on;
    configured = false;
    Break();
}

void HingeJoint::SetConnectedAnchor(Vec3 a) {
    connectedAnchor = a;
    // With the automatic anchor on, a formed joint does not use this value and the next reference
    // pose overwrites it.
    if (!autoConnectedAnchor) {
        configured = false;
        Break();
    }
}

void HingeJoint::SetUseLimits(bool on) {
    useLimits = on;
    if (constraint) {
        // The middle of the limits is built into frame B, so new limits must turn that frame as
        // well as change the range.
        ApplyFrames();
        ApplyAxes();
    }
}

void HingeJoint::SetLimits(JointLimits l) {
    if (l.Min > l.Max) std::swap(l.Min, l.Max);
    limits = l;
    if (constraint) {
        ApplyFrames();
        ApplyAxes();
    }
}

void HingeJoint::SetEnableCollision(bool on) {
    if (enableCollision == on) return;
    enableCollision = on;
    Break();  // re-forms at the next step with the new setting
}

// --- forming ---

RigidBody* HingeJoint::OwnBody() const {
    return GetObject() ? GetObject()->Get<RigidBody>() : nullptr;
}

bool HingeJoint::InvolvesBody(const RigidBody* b) const {
    return constraint && (bodyA == b || bodyB == b);
}

// Limits of -90 and 180 give 45. Frame B is turned by that much, and Bullet sees a symmetric range
// of 135 either way, inside the half turn its angle can express.
float HingeJoint::Centre() const {
    return useLimits ? 0.5f * (limits.Min + limits.Max) : 0.0f;
}

void HingeJoint::Form() {
    if (constraint || !world) return;
    RigidBody* a = OwnBody();
    RigidBody* b = connected.Get();
    // Returning here changes nothing, so a later call can try again once the bodies are in the
    // same world.
    if (!a || !a->inWorld || a->world != world) return;
    if (connectedToBody && (!b || !b->inWorld || b->world != world || b == a)) return;
    if (!configured) {
        // The reference pose: the joint's angle is zero as the bodies stand now.
        RigidBody::Pose pa = a->PhysicsPose();
        Vec3 scaleA = a->GetObject()->LossyScale();
        // The scale is applied to the anchor now and stays in the stored frames: an anchor of 0.5
        // on an object scaled by 2 lies 1 unit out.
        Vec3 anchorWorld = pa.p + pa.q * (anchor * scaleA);
        Vec3 ax = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0, 0, 1);
        Quat axisRot = glm::rotation(Vec3(0, 0, 1), ax);
        Quat frameWorld = glm::normalize(pa.q * axisRot);
        frameA = {glm::inverse(pa.q) * (anchorWorld - pa.p), axisRot};
        Vec3 pivotB = anchorWorld;
        if (b) {
            RigidBody::Pose pb = b->PhysicsPose();
            Vec3 scaleB = b->GetObject()->LossyScale();
            if (autoConnectedAnchor) {
                Vec3 local = glm::inverse(pb.q) * (anchorWorld - pb.p);
                for (int i = 0; i < 3; ++i)
                    connectedAnchor[i] = std::fabs(scaleB[i]) > 1e-6f ? local[i] / scaleB[i] : 0;
            } else {
                pivotB = pb.p + pb.q * (connectedAnchor * scaleB);
            }
            // Both frames get the same world rotation, seen from each body, which is what makes
            // this pose the zero angle.
            frameB = {glm::inverse(pb.q) * (pivotB - pb.p),
                      glm::normalize(glm::inverse(pb.q) * frameWorld)};
        } else {
            if (autoConnectedAnchor)
                connectedAnchor = anchorWorld;
            else
                pivotB = connectedAnchor;
            frameB = {pivotB, frameWorld};
        }
        configured = true;
    }
    bodyA = a;
    bodyB = b;
    // Bullet measures constraint frames from the centre of mass, so the object-space frame passes
    // through the inverse of comLocal.
    btTransform fa = ToBt(a->comLocal.p, a->comLocal.q).inverse() * ToBt(frameA.p, frameA.q);
    btTransform fb = ToBt(frameB.p, frameB.q);
    if (b) fb = ToBt(b->comLocal.p, b->comLocal.q).inverse() * fb;
    fb.setBasis(fb.getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 0, 1), Centre() * Deg2Rad)));
    btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
    if (spare) {
        // The old constraint is destroyed in place and the new one built in its memory. Releasing
        // it first keeps the smart pointer from destroying it a second time.
        btGeneric6DofSpring2Constraint* at = spare.release();
        at->~btGeneric6DofSpring2Constraint();
        constraint.reset(new (at) btGeneric6DofSpring2Constraint(*a->body, other, fa, fb, RO_XYZ));
    } else {
        constraint =
            std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, other, fa, fb, RO_XYZ);
    }
    ApplyAxes();
    // Bullet's flag disables collision between the linked bodies, hence the negation.
    world->Bullet()->addConstraint(constraint.get(), !enableCollision);
}

void HingeJoint::Break() {
    if (!constraint) return;
    // The Bullet world holds a plain pointer, so the constraint must leave it before Form reuses
    // the storage.
    if (world) world->Bullet()->removeConstraint(constraint.get());
    spare = std::move(constraint);
    bodyA = bodyB = nullptr;
}

// Starts from the stored frames rather than the present pose, so the zero angle survives a change
// of limits.
void HingeJoint::ApplyFrames() {
    if (!constraint) return;
    btTransform fa =
        ToBt(bodyA->comLocal.p, bodyA->comLocal.q).inverse() * ToBt(frameA.p, frameA.q);
    btTransform fb = ToBt(frameB.p, frameB.q);
    if (bodyB) fb = ToBt(bodyB->comLocal.p, bodyB->comLocal.q).inverse() * fb;
    fb.setBasis(fb.getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 0, 1), Centre() * Deg2Rad)));
    constraint->setFrames(fa, fb);
}

void HingeJoint::ApplyAxes() {
    if (!constraint) return;
    // Bodies that keep to the x-y plane make the off-plane rows of a z hinge redundant; they
    // would still cost solver time, so they are left out.
    auto keepsPlane = [](const RigidBody* r) {
        // No body means the fixed world, and the solver does not move a kinematic one, so neither
        // can leave the plane.
        return !r || r->kinematic || (r->constraints & PlanarFlags) == PlanarFlags;
    };
    RigidBody::Pose pa = bodyA->PhysicsPose();
    Vec3 axisWorld = pa.q * (frameA.q * Vec3(0, 0, 1));
    planar = keepsPlane(bodyA) && keepsPlane(bodyB) && std::fabs(axisWorld.z) > 0.9999f;
    btGeneric6DofSpring2Constraint& c = *constraint;
    // Bullet locks an axis whose limits are equal and frees one whose lower limit exceeds the
    // upper, so (0, 0) pins and (1, -1) drops the row.
    c.setLimit(0, 0, 0);
    c.setLimit(1, 0, 0);
    if (planar)
        c.setLimit(2, 1, -1);
    else
        c.setLimit(2, 0, 0);
    for (int i = 3; i < 5; ++i) {
        if (planar)
            c.setLimit(i, 1, -1);
        else
            c.setLimit(i, 0, 0);
    }
    // A range of a full turn or more has no stops and is left free.
    if (useLimits && limits.Max - limits.Min < 360.0f) {
        float half = 0.5f * (limits.Max - limits.Min) * Deg2Rad;
        c.setLimit(HingeAxis, -half, half);
    } else {
        c.setLimit(HingeAxis, 1, -1);
    }
    for (int i = 0; i < 5; ++i) {
        c.setParam(BT_CONSTRAINT_STOP_ERP, PinErp, i);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0, i);
    }
    c.setParam(BT_CONSTRAINT_STOP_ERP, LimitErp, HingeAxis);
    c.setParam(BT_CONSTRAINT_STOP_CFM, 0, HingeAxis);
    c.setBounce(HingeAxis, Clamp01(limits.Bounciness));
    // The motor's approach to a limit is judged one step ahead.
    c.setParam(BT_CONSTRAINT_ERP, 1.0f, HingeAxis);
    // With so high a cap, the softness set in Drive decides the motor's strength.
    c.setMaxMotorForce(HingeAxis, MaxDriveImpulse);
}

// Needs a formed joint, since the constraint is used unchecked. With spring 100, damper 10 and an
// error of 0.5 rad, the target velocity is 100 * 0.5 / 10 = 5 rad/s; with dt 0.01 and inv 2, the
// softness is 1 / (0.01 * 10 * 2) = 5.
void HingeJoint::Drive(float dt) {
    btGeneric6DofSpring2Constraint& c = *constraint;
    float k = std::max(spring.Spring, 0.0f);
    float d = std::max(spring.Damper, 0.0f);
    if (!useSpring || (k <= 0 && d <= 0)) {
        c.enableMotor(HingeAxis, false);
        return;
    }
    // The angle and axis read below are cached values, which this brings up to date. Index 2
    // counts angular axes alone, so it is the same axis as HingeAxis.
    c.calculateTransforms();
    float angle = Centre() * Deg2Rad + c.getAngle(2);
    float error = spring.TargetPosition * Deg2Rad - angle;
    btVector3 n = c.getAxis(2);
    btRigidBody& ra = c.getRigidBodyA();
    btRigidBody& rb = c.getRigidBodyB();
    // The solver's effective inverse inertia of the row (it leaves out angular factors).
    float inv = n.dot(ra.getInvInertiaTensorWorld() * n) + n.dot(rb.getInvInertiaTensorWorld() * n);
    if (d > 0 && inv > 0) {
        // Row: impulse = (v_target − v) / (cfm · inv)  ⇒  with cfm = 1/(dt·d·inv) the impulse
        // is dt·d·(k·e/d − v) = dt·(k·e − d·v): the PD torque, implicit in the velocity.
        c.enableMotor(HingeAxis, true);
        c.setTargetVelocity(HingeAxis, k * error / d);
        c.setParam(BT_CONSTRAINT_CFM, 1.0f / (dt * d * inv), HingeAxis);
    } else {
        // A spring without damper has no implicit form here: push it explicitly.
        c.enableMotor(HingeAxis, false);
        btVector3 torque = n * (k * error);
        // The pair is equal and opposite; a body with no inverse mass cannot be turned and is
        // passed over.
        if (ra.getInvMass() > 0) ra.applyTorque(torque);
        if (rb.getInvMass() > 0) rb.applyTorque(-torque);
    }
}

// --- reading ---

float HingeJoint::Angle() const {
    if (!constraint) return 0.0f;
    constraint->calculateTransforms();
    // Adds back the middle taken out of frame B: with limits -90 and 180, a reading of -45 is the
    // reference pose.
    return Centre() + constraint->getAngle(2) * Rad2Deg;
}

float HingeJoint::Velocity() const {
    if (!constraint) return 0.0f;
    constraint->calculateTransforms();
    btVector3 n = constraint->getAxis(2);
    btVector3 rel = constraint->getRigidBodyA().getAngularVelocity() -
                    constraint->getRigidBodyB().getAngularVelocity();
    return rel.dot(n) * Rad2Deg;
}

}  // namespace tw
