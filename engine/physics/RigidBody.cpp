/*
 * Binds a scene object to a Bullet body whose frame sits at the centre of mass, so poses pass
 * through comLocal on their way in and out. Mass and kinematic changes only mark the shape dirty;
 * Rebuild later takes the body out of the world, remakes shape, mass and frame, and puts it back
 * with its motion kept. Getters and force calls first run EnsureSynced so that they act on that
 * finished state. ReadBack carries simulated poses to the object and Teleport carries object poses
 * to Bullet, while transform stamps tell the body's own writes from moves made by the game.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
// Stored as the Bullet body's user index, beside the user pointer that leads back to this wrapper.
constexpr int BodyTag = 1;
// Keeps a dynamic body's mass above zero, because Bullet treats zero mass as immovable.
constexpr float MinMass = 1e-6f;
}  // namespace

// World defaults are copied here once, so changing them later leaves existing bodies alone. With
// no current world the fallbacks are 10, 1 and 50.
RigidBody::RigidBody()
    : solverIterations(PhysicsWorld::Current() ? PhysicsWorld::Current()->DefaultSolverIterations
                                               : 10),
      solverVelocityIterations(
          PhysicsWorld::Current() ? PhysicsWorld::Current()->DefaultSolverVelocityIterations : 1),
      maxAngularVelocity(PhysicsWorld::Current() ? PhysicsWorld::Current()->DefaultMaxAngularSpeed
                                                 : 50.0f),
      emptyShape(std::make_unique<btEmptyShape>()) {
    // The null motion state means Bullet never moves the object by itself; poses are exchanged
    // explicitly through Teleport, Rebuild and ReadBack.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, emptyShape.get());
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(this);
    body->setUserIndex(BodyTag);
}

// Bullet holds raw pointers to the body and its shape, so the body must leave the world before the
// members are destroyed.
RigidBody::~RigidBody() {
    if (world) world->Remove(this);
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void RigidBody::OnDisable() {
    if (world) world->Remove(this);
}

// Runs the world's pending sync when this body is stale or colliders may have changed owner.
// During a step it does nothing, since a rebuild would pull bodies out of the world while Bullet
// is working on them.
void RigidBody::EnsureSynced() const {
    if (world && !world->stepping && (shapeDirty || !inWorld || world->ownersDirty)) world->Sync();
}

// Bullet does not integrate a sleeping body, so a new velocity or force would have no effect until
// something else woke it.
void RigidBody::Activate() {
    if (inWorld) body->activate(true);
}

// --- settings ---

void RigidBody::SetMass(float kg) {
    // NaN and infinity become 1 kg, and anything too small is raised to MinMass: -3 gives
    // 0.000001.
    mass = std::max(std::isfinite(kg) ? kg : 1.0f, MinMass);
    shapeDirty = true;
}

void RigidBody::SetKinematic(bool on) {
    if (kinematic == on) return;
    kinematic = on;
    // Pending move targets belong to the mode being left and must not fire if the body turns
    // kinematic again.
    hasTargetPosition = hasTargetRotation = false;
    shapeDirty = true;
}

void RigidBody::SetUseGravity(bool on) {
    useGravity = on;
    if (!world) return;
    bool applies = useGravity && !kinematic;
    // The flag stops Bullet from overwriting this body's gravity when the world's gravity changes.
    // It does not clear gravity already stored, so the vector is set as well.
    body->setFlags(applies ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                           : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(applies ? bt::ToBt(world->Gravity()) : btVector3(0, 0, 0));
}

void RigidBody::SetSleepAllowed(bool on) {
    sleepAllowed = on;
    if (!inWorld) return;
    // Forcing the state is needed because Bullet's plain setter refuses to leave
    // DISABLE_DEACTIVATION. Kinematic bodies stay awake whatever the setting.
    if (on && !kinematic)
        body->forceActivationState(ACTIVE_TAG);
    else
        body->forceActivationState(DISABLE_DEACTIVATION);
}

void RigidBody::SetConstraints(int flags) {
    constraints = flags & RigidBodyConstraints::FreezeAll;
    ApplyFactors();
    if (world) world->JointAxesChanged(this);
}

void RigidBody::ApplyFactors() {
    using C = RigidBodyConstraints;
    // Factors are 0 or 1 per world axis. FreezePositionY alone gives (1, 0, 1), which turns a
    // velocity of (3, -2, 0) into (3, 0, 0).
    btVector3 lin((constraints & C::FreezePositionX) ? 0 : 1,
                  (constraints & C::FreezePositionY) ? 0 : 1,
                  (constraints & C::FreezePositionZ) ? 0 : 1);
    btVector3 ang((constraints & C::FreezeRotationX) ? 0 : 1,
                  (constraints & C::FreezeRotationY) ? 0 : 1,
                  (constraints & C::FreezeRotationZ) ? 0 : 1);
    body->setLinearFactor(lin);
    body->setAngularFactor(ang);
    // A factor of zero stops new motion only: take out what is already there.
    body->setLinearVelocity(body->getLinearVelocity() * lin);
    body->setAngularVelocity(body->getAngularVelocity() * ang);
}

// --- state ---

RigidBody::Pose RigidBody::PhysicsPose() const {
    // The body transform is object pose times comLocal, so the inverse undoes it. With comLocal at
    // (0, 1, 0) and no rotation, a body at (0, 5, 0) means an object at (0, 4, 0).
    btTransform t = body->getWorldTransform() * bt::MakeTransform(comLocal.p, comLocal.q).inverse();
    return {bt::Origin(t), bt::Rotation(t)};
}

Vec3 RigidBody::Position() const {
    EnsureSynced();
    if (!inWorld) return GetObject()->Position();
    return PhysicsPose().p;
}

Quat RigidBody::Rotation() const {
    EnsureSynced();
    if (!inWorld) return GetObject()->Rotation();
    return PhysicsPose().q;
}

void RigidBody::SetPosition(Vec3 p) {
    EnsureSynced();
    if (displaced) WritePose(current);  // the other half of the pose is the simulated one
    GetObject()->SetPosition(p);
    if (inWorld) Teleport();
}

void RigidBody::SetRotation(Quat q) {
    EnsureSynced();
    if (displaced) WritePose(current);
    GetObject()->SetRotation(glm::normalize(q));
    if (inWorld) Teleport();
}

Vec3 RigidBody::Velocity() const {
    return bt::ToVec3(body->getLinearVelocity());
}

// Ignored for kinematic bodies. Works outside the world too: the value stays in the Bullet body
// and the next Rebuild carries it over.
void RigidBody::SetVelocity(Vec3 v) {
    if (kinematic) return;
    body->setLinearVelocity(bt::ToBt(v) * body->getLinearFactor());
    Activate();
}

Vec3 RigidBody::AngularVelocity() const {
    return bt::ToVec3(body->getAngularVelocity());
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (kinematic) return;
    body->setAngularVelocity(bt::ToBt(w) * body->getAngularFactor());
    Activate();
}

Vec3 RigidBody::PointVelocity(Vec3 worldPoint) const {
    EnsureSynced();
    btVector3 rel = bt::ToBt(worldPoint) - body->getWorldTransform().getOrigin();
    return bt::ToVec3(body->getVelocityInLocalPoint(rel));
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    EnsureSynced();
    if (kinematic || !inWorld) return;
    btVector3 f = bt::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: an acceleration of 5 on 2
            // kg is applied as a force of 10.
            body->applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
            break;
    }
    Activate();
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    EnsureSynced();
    if (kinematic || !inWorld) return;
    btVector3 t = bt::ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the world-space inverse inertia gives the inertia itself, which turns the
            // wanted angular acceleration into a torque.
            body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
            break;
    }
    Activate();
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    EnsureSynced();
    if (kinematic || !inWorld) return;
    btVector3 f = bt::ToBt(force);
    // Bullet measures the lever arm from the centre of mass, not from the object's origin.
    btVector3 rel = bt::ToBt(worldPoint) - body->getWorldTransform().getOrigin();
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body->applyForce(f, rel);
    else
        body->applyImpulse(f, rel);
    Activate();
}

void RigidBody::MovePosition(Vec3 p) {
    if (kinematic) {
        // Only stores the target; a second call before it is consumed replaces the first. A
        // dynamic body is teleported at once instead.
        targetPosition = p;
        hasTargetPosition = true;
        return;
    }
    SetPosition(p);
}

void RigidBody::MoveRotation(Quat q) {
    if (kinematic) {
        targetRotation = glm::normalize(q);
        hasTargetRotation = true;
        return;
    }
    SetRotation(q);
}

Vec3 RigidBody::CenterOfMass() const {
    EnsureSynced();
    return comLocal.p;
}

Vec3 RigidBody::WorldCenterOfMass() const {
    EnsureSynced();
    if (inWorld) return bt::ToVec3(body->getWorldTransform().getOrigin());
    const Object* o = GetObject();
    return o->Position() + o->Rotation() * comLocal.p;
}

// Principal moments along the axes given by InertiaTensorRotation. They are kept for kinematic
// bodies too, although Bullet is given zero for those.
Vec3 RigidBody::InertiaTensor() const {
    EnsureSynced();
    return inertia;
}

Quat RigidBody::InertiaTensorRotation() const {
    EnsureSynced();
    return comLocal.q;
}

// --- world side ---

void RigidBody::LeaveWorld() {
    if (!inWorld) return;
    // Joints go first, while the body they refer to is still in the world.
    world->BreakJointsOf(this);
    world->Bullet()->removeRigidBody(body.get());
    inWorld = false;
}

void RigidBody::WritePose(const Pose& pose) {
    GetObject()->SetPositionAndRotation(pose.p, pose.q);
    displaced = false;
}

// Call after every transform write made by this class; otherwise the next stamp comparison takes
// that write for a move by the game.
void RigidBody::RecordStamps() {
    stamp = GetObject()->TransformStamp();
    for (Collider* c : colliders) c->stamp = c->GetObject()->TransformStamp();
}

// Expects the object to be at its new pose already. Making previous and current equal stops
// interpolation from sweeping through the space between the old and new places.
void RigidBody::Teleport() {
    Object* o = GetObject();
    Pose p{o->Position(), o->Rotation()};
    btTransform t = bt::MakeTransform(p.p, p.q) * bt::MakeTransform(comLocal.p, comLocal.q);
    body->setCenterOfMassTransform(t);
    body->setInterpolationWorldTransform(t);  // a kinematic body would read it as a move
    previous = current = p;
    displaced = false;
    RecordStamps();
    Activate();
}

void RigidBody::ReadBack() {
    Pose p = PhysicsPose();
    // A resting body compares exactly equal, so its object is left untouched and its stamp does
    // not change. A displaced object is still written, to replace the interpolated pose with the
    // simulated one.
    bool moved = p.p != current.p || p.q != current.q;
    previous = current;
    current = p;
    if (moved || displaced) {
        WritePose(p);
        RecordStamps();
    }
}

void RigidBody::Rebuild() {
    LeaveWorld();
    Object* o = GetObject();
    // A zero stamp means never built: there is no simulated pose to keep and no earlier centre of
    // mass to compare with.
    bool built = stamp != 0;
    // Keep the simulated pose unless the game moved the object since.
    Pose pose =
        built && o->TransformStamp() == stamp ? current : Pose{o->Position(), o->Rotation()};
    Vec3 oldCom = bt::ToVec3(body->getWorldTransform().getOrigin());
    btVector3 v = body->getLinearVelocity();
    btVector3 w = body->getAngularVelocity();

    // Shapes, placed relative to this object (unscaled frame).
    thinnest = 0;
    float totalVolume = 0;
    for (Collider* c : colliders) {
        Object* co = c->GetObject();
        Vec3 scale = co->LossyScale();
        if (!c->shape || c->shapeDirty || scale != c->builtScale) {
            c->shape = c->CreateShape(scale);
            c->shape->setUserPointer(c);
            c->builtScale = scale;
            c->shapeDirty = false;
        }
        // Colliders on this object move with the physics pose; the others with theirs.
        Vec3 cp = co->Position() + co->Rotation() * (c->center * scale);
        Quat cq = co->Rotation();
        // Expressed in the object's rotated but unscaled frame, as scale is already baked into the
        // shape and centre. An object at (1, 0, 0) without rotation and a collider centre at (1,
        // 2, 0) give (0, 2, 0).
        c->relPosition = glm::inverse(o->Rotation()) * (cp - o->Position());
        c->relRotation = glm::normalize(glm::inverse(o->Rotation()) * cq);
        float t = c->ThinnestHalfExtent(scale);
        // Zero stands for "none yet", so the first collider sets the value and later ones can only
        // lower it.
        thinnest = thinnest == 0 ? t : std::min(thinnest, t);
        totalVolume += c->Volume(scale);
    }

    btCollisionShape* shape = emptyShape.get();
    btVector3 localInertia(mass, mass, mass);
    // A compound is rebuilt in place: a body that leaves the world and comes back with the same
    // colliders allocates nothing.
    if (colliders.size() <= 1) compound.reset();
    if (colliders.size() == 1) {
        Collider* c = colliders[0];
        c->childIndex = 0;
        shape = c->shape.get();
        // With one collider the body frame is simply the collider's frame, so no compound is
        // needed.
        comLocal = {c->relPosition, c->relRotation};
        shape->calculateLocalInertia(mass, localInertia);
    } else if (colliders.size() > 1) {
        auto* cs = static_cast<btCompoundShape*>(compound.get());
        if (!cs) {
            compound = std::make_unique<btCompoundShape>(false, static_cast<int>(colliders.size()));
            cs = static_cast<btCompoundShape*>(compound.get());
        }
        while (cs->getNumChildShapes() > 0)
            cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
        std::vector<btScalar>& masses = childMasses;
        masses.clear();
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider* c = colliders[i];
            c->childIndex = static_cast<int>(i);
            cs->addChildShape(bt::MakeTransform(c->relPosition, c->relRotation), c->shape.get());
            // Mass is shared by volume, as if density were uniform: volumes 1 and 3 with 8 kg give
            // 2 and 6. If no collider has volume, the shares are equal.
            float share = totalVolume > 0 ? c->Volume(c->builtScale) / totalVolume
                                          : 1.0f / static_cast<float>(colliders.size());
            masses.push_back(mass * share);
        }
        btTransform principal;
        cs->calculatePrincipalAxisTransform(masses.data(), principal, localInertia);
        // Bullet takes the shape's origin as the centre of mass, so children are shifted into the
        // principal frame. Two equal boxes at x = 0 and 2 put that frame at x = 1 and end up one
        // unit either side of it. Passing false delays the bounds update until all have moved.
        btTransform inv = principal.inverse();
        for (int i = 0; i < cs->getNumChildShapes(); ++i)
            cs->updateChildTransform(i, inv * cs->getChildTransform(i), false);
        cs->recalculateLocalAabb();
        comLocal = {bt::Origin(principal), bt::Rotation(principal)};
        shape = cs;
    } else {
        comLocal = Pose{};
    }
    inertia = bt::ToVec3(localInertia);
    reach = 0;
    if (!colliders.empty()) {
        btVector3 centre;
        btScalar radius;
        shape->getBoundingSphere(centre, radius);
        // Radius around the centre of mass that encloses the whole shape: a sphere centred 0.5
        // away with radius 1 gives 1.5.
        reach = centre.length() + radius;
    }

    body->setCollisionShape(shape);
    if (kinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        // Must follow setMassProps, which marks a body of zero mass as static.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body->setMassProps(mass, localInertia);
        body->setCollisionFlags(
            body->getCollisionFlags() &
            ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    // Bullet calls the contact-added callback only for pairs where at least one object carries
    // this flag.
    body->setCollisionFlags(body->getCollisionFlags() |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Damping is applied by the world in the engine's own form; no gyroscopic term.
    body->setDamping(0, 0);
    body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    btTransform t = bt::MakeTransform(pose.p, pose.q) * bt::MakeTransform(comLocal.p, comLocal.q);
    body->setCenterOfMassTransform(t);
    body->setInterpolationWorldTransform(t);
    body->updateInertiaTensor();
    ApplyFactors();
    if (!kinematic) {
        // The centre of mass may have shifted: keep the material's velocity.
        Vec3 newCom = bt::ToVec3(t.getOrigin());
        if (built) v += w.cross(bt::ToBt(newCom - oldCom));
        body->setLinearVelocity(v * body->getLinearFactor());
        body->setAngularVelocity(w * body->getAngularFactor());
    } else {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }

    // Kinematic bodies join the static group and mask it out, so they meet dynamic bodies but
    // neither static colliders nor each other. A body without colliders gets mask 0 and pairs with
    // nothing.
    int group = kinematic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
    int mask = kinematic ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                         : btBroadphaseProxy::AllFilter;
    if (colliders.empty()) mask = 0;
    world->Bullet()->addRigidBody(body.get(), group, mask);
    // addRigidBody hands bodies the world's gravity; then ours applies.
    SetUseGravity(useGravity);
    body->forceActivationState(sleepAllowed && !kinematic ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    inWorld = true;
    shapeDirty = false;
    // Both states start equal, so interpolation has no motion to show until the next step.
    previous = current = pose;
    if (displaced || o->Position() != pose.p || o->Rotation() != pose.q) WritePose(pose);
    RecordStamps();
    // Comes last, when the body is back in the world with its final frame and mass.
    world->JointAxesChanged(this);
}

}  // namespace tw
