#pragma once
// The Bullet world behind the loop: gravity, solver defaults, the fixed step with its kinematic
// moves, joint drives, contacts set up ahead of time for fast bodies, angular speed limits and
// contact reports, ray casts, and the interpolated poses shown between steps.
//
// Contact reports: for every pair of touching colliders, OnContactEnter on the step the pair
// begins, OnContactStay on every later step while it lasts, OnContactExit on the step after it
// ends. Each side hears it on the components of the object holding its rigid body and, when
// the collider sits on another object, on that object's components too.
#include <memory>
#include <vector>

#include "engine/physics/Contact.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Math.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace tw {

class Collider;
class HingeJoint;
class RigidBody;

class PhysicsWorld {
public:
    static PhysicsWorld* Current() { return current; }
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One fixed step of dt game seconds.
    void Step(float dt);
    /// Places interpolated bodies at alpha (0..1) between their last two physics states.
    void Interpolate(float alpha);
    /// Brings game-made transform changes into the simulation (teleports, new or moved
    /// colliders) and puts interpolated objects back at their physics pose, so fixed updates
    /// read the simulation state. The loop calls it before each step's fixed updates.
    void SyncTransforms();
    /// Rigid bodies in the world.
    int BodyCount() const;

    Vec3 Gravity() const { return gravity; }
    void SetGravity(Vec3 g);

    /// Settings given to bodies created from now on.
    int DefaultSolverIterations = 10;
    int DefaultSolverVelocityIterations = 1;
    float DefaultMaxAngularSpeed = 50.0f;
    /// Surfaces closer than this count as touching in contact reports (metres).
    float ContactOffset = 0.01f;

    /// Stops (or restores) collision between two colliders.
    void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    bool IsIgnoringCollision(const Collider* a, const Collider* b) const;

    /// Every collider the ray meets within maxDistance, nearest first, written into hits (at
    /// most capacity, keeping the nearest). Returns the count. Allocates nothing.
    int Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity);
    /// The nearest hit, if any.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit);

    /// The Bullet world (for diagnostics and tests).
    btDiscreteDynamicsWorld* Bullet() const;

private:
    friend class Collider;
    friend class RigidBody;
    friend class HingeJoint;
    struct Impl;

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(RigidBody* b);
    void Remove(RigidBody* b);
    void Add(HingeJoint* j);
    void Remove(HingeJoint* j);
    /// A body's shape or frames changed: joints on it must re-form.
    void BreakJointsOf(RigidBody* b);
    void JointAxesChanged(RigidBody* b);

    void Sync();
    void SyncCollider(Collider* c);
    void PlaceStatic(Collider* c);
    void RemoveStatic(Collider* c);
    void Detach(Collider* c);
    RigidBody* FindOwner(const Collider* c) const;
    void RefreshPairs(Collider* c);
    void BeforeStep(float dt);
    void AfterTick(float dt);
    void ClampSpin();
    void AddSpeculativeContacts(float dt);
    void AddSpeculativeContacts(RigidBody* b, float dt);
    void CollectContacts();
    void DeliverContacts();
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;

    static inline PhysicsWorld* current = nullptr;
    PhysicsWorld* previous = nullptr;
    std::unique_ptr<Impl> impl;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders;
    std::vector<RigidBody*> bodies;
    std::vector<HingeJoint*> joints;
    bool ownersDirty = false;
    bool stepping = false;
};

}  // namespace tw
