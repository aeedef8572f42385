#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/JointSolver.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

namespace tw {

namespace {
// btCollisionObject user indices: what the user pointer points at.
constexpr int BodyTag = 1;
constexpr int StaticTag = 2;

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

enum class ContactKind { Enter, Stay, Exit };

}  // namespace

struct PhysicsWorld::Impl {
    // Broadphase filter: pairs whose every collider pair is ignored never form.
    struct Filter : btOverlapFilterCallback {
        PhysicsWorld* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            return owner->PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                      static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // One touching collider pair of the current step (a has the smaller id).
    struct Pair {
        uint64_t key = 0;
        Ref<Collider> a, b;
        int first = 0, count = 0;     // range in pointsA / pointsB
        Vec3 relativeVelocity{0.0f};  // of a relative to b
        Vec3 impulse{0.0f};           // on a
        ContactKind kind = ContactKind::Stay;
    };
    struct RawPoint {
        uint64_t key;
        int order;
        Collider* a;
        Collider* b;
        ContactPoint point;  // as seen from a
        Vec3 impulse;        // on a
    };

    // Sweeps one shape of a body along its coming step and keeps the first surface it would
    // enter.
    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btRigidBody* me, const Impl* impl, const btTransform& from,
                      const btTransform& to, const btVector3& comFrom, const btVector3& comTo,
                      const btVector3& v, const btVector3& w)
            : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()),
              me(me),
              impl(impl),
              comFrom(comFrom),
              comTo(comTo),
              v(v),
              w(w) {
            m_collisionFilterGroup = me->getBroadphaseHandle()->m_collisionFilterGroup;
            m_collisionFilterMask = me->getBroadphaseHandle()->m_collisionFilterMask;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (other == me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
            if (!other->hasContactResponse() || !me->checkCollideWith(other)) return false;
            return impl->filter.needBroadphaseCollision(
                proxy, const_cast<btBroadphaseProxy*>(me->getBroadphaseHandle()));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorld) override {
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
            // A touching point that moves along or away from the surface (the body's turn
            // included) needs nothing.
            btVector3 com = comFrom.lerp(comTo, r.m_hitFraction);
            if (n.dot(v + w.cross(r.m_hitPointLocal - com)) >= 0) return 1;
            otherChild = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
        const btRigidBody* me;
        const Impl* impl;
        btVector3 comFrom, comTo, v, w;
        int otherChild = -1;
    };

    // The Bullet world, whose predictive contacts are the engine's continuous collision.
    struct World : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        PhysicsWorld* owner = nullptr;
        void createPredictiveContacts(btScalar dt) override {
            releasePredictiveContacts();
            owner->AddSpeculativeContacts(dt);
        }
        btPersistentManifold* NewPredictiveManifold(const btCollisionObject* a,
                                                    const btCollisionObject* b) {
            btPersistentManifold* m = m_dispatcher1->getNewManifold(a, b);
            m_predictiveManifolds.push_back(m);
            return m;
        }
        void ReleasePredictive() { releasePredictiveContacts(); }
        // The angular speed limit holds in the integration itself: each body turns by the
        // speed it is left with, and its joints see the turn they were solved for.
        void integrateTransforms(btScalar dt) override {
            owner->ClampSpin();
            btDiscreteDynamicsWorld::integrateTransforms(dt);
        }
        bool IsPredictive(const btPersistentManifold* m) const {
            for (int i = 0; i < m_predictiveManifolds.size(); ++i)
                if (m_predictiveManifolds[i] == m) return true;
            return false;
        }
        ~World() override { releasePredictiveContacts(); }
    };

    explicit Impl(PhysicsWorld* w)
        : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        filter.owner = w;
        world.owner = w;
    }

    static bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) {
        // Compound wrappers carry the child shape, whose user pointer is its collider.
        auto* c0 = static_cast<const Collider*>(w0->getCollisionShape()->getUserPointer());
        auto* c1 = static_cast<const Collider*>(w1->getCollisionShape()->getUserPointer());
        const PhysicMaterial& m0 = c0 ? c0->EffectiveMaterial() : PhysicMaterial::Default();
        const PhysicMaterial& m1 = c1 ? c1->EffectiveMaterial() : PhysicMaterial::Default();
        cp.m_combinedFriction = PhysicMaterial::CombinedFriction(m0, m1);
        cp.m_combinedRestitution = PhysicMaterial::CombinedBounce(m0, m1);
        return true;
    }

    static bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
        auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
        auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
        return !(c0 && c1 && c0->IgnoresId(c1->Id()));
    }

    static void AfterTickThunk(btDynamicsWorld* w, btScalar dt) {
        static_cast<PhysicsWorld*>(w->getWorldUserInfo())->AfterTick(dt);
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    JointSolver solver;
    World world;
    Filter filter;
    bool aabbsStale = false;

    std::vector<RawPoint> raw;
    std::vector<Pair> pairs;          // this step's, sorted by key
    std::vector<Pair> previousPairs;  // last step's
    std::vector<Pair> exits;
    std::vector<ContactPoint> pointsA, pointsB;
    // Surfaces the fast bodies already touch, for their contacts set up ahead of time.
    struct Touch {
        RigidBody* body;
        const btCollisionObject* other;
        btVector3 normal;  // from the surface toward the body
        int child, otherChild;
    };
    std::vector<Touch> touching;
};

PhysicsWorld::PhysicsWorld() : previous(current), impl(std::make_unique<Impl>(this)) {
    current = this;
    gContactAddedCallback = &Impl::ContactAdded;
    gCompoundChildShapePairCallback = &Impl::ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &Impl::ChildPairAllowed;
    impl->world.getPairCache()->setOverlapFilterCallback(&impl->filter);
    impl->world.setGravity(bt::ToBt(gravity));
    // Static objects sleep and are re-bounded only when moved.
    impl->world.setForceUpdateAllAabbs(false);
    impl->world.setInternalTickCallback(&Impl::AfterTickThunk, this, false);
    impl->world.getSolverInfo().m_numIterations = DefaultSolverIterations;
}

PhysicsWorld::~PhysicsWorld() {
    for (HingeJoint* j : joints) {
        j->Break();
        j->world = nullptr;
    }
    for (RigidBody* b : bodies) {
        b->LeaveWorld();
        b->colliders.clear();
        b->world = nullptr;
    }
    for (Collider* c : colliders) {
        RemoveStatic(c);
        c->owner = nullptr;
        c->world = nullptr;
    }
    joints.clear();
    bodies.clear();
    colliders.clear();
    if (current == this) current = previous;
}

btDiscreteDynamicsWorld* PhysicsWorld::Bullet() const {
    return &impl->world;
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(bodies.size());
}

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity = g;
    impl->world.setGravity(bt::ToBt(g));
    // Bullet only updates awake bodies; give it to every body that uses it.
    for (RigidBody* b : bodies)
        if (b->useGravity && !b->kinematic) b->body->setGravity(bt::ToBt(g));
}

// --- registration ---

namespace {
template <class T>
void EraseSlot(std::vector<T*>& list, T* item, size_t T::*slot) {
    size_t s = item->*slot;
    if (s >= list.size() || list[s] != item) return;
    list[s] = list.back();
    list[s]->*slot = s;
    list.pop_back();
}
}  // namespace

void PhysicsWorld::Add(Collider* c) {
    c->world = this;
    c->slot = colliders.size();
    colliders.push_back(c);
    c->needsResolve = true;
    // A collider coming back keeps the shape it had: its setters mark it when it changes.
    if (!c->shape) c->shapeDirty = true;
}

void PhysicsWorld::Remove(Collider* c) {
    Detach(c);
    EraseSlot(colliders, c, &Collider::slot);
    c->world = nullptr;
}

void PhysicsWorld::Add(RigidBody* b) {
    b->world = this;
    b->slot = bodies.size();
    bodies.push_back(b);
    b->shapeDirty = true;
    ownersDirty = true;
}

void PhysicsWorld::Remove(RigidBody* b) {
    b->LeaveWorld();
    for (Collider* c : b->colliders) {
        c->owner = nullptr;
        c->childIndex = -1;
        c->needsResolve = true;
    }
    b->colliders.clear();
    EraseSlot(bodies, b, &RigidBody::slot);
    b->world = nullptr;
    ownersDirty = true;
}

void PhysicsWorld::Add(HingeJoint* j) {
    j->world = this;
    j->slot = joints.size();
    joints.push_back(j);
}

void PhysicsWorld::Remove(HingeJoint* j) {
    j->Break();
    EraseSlot(joints, j, &HingeJoint::slot);
    j->world = nullptr;
}

void PhysicsWorld::BreakJointsOf(RigidBody* b) {
    for (HingeJoint* j : joints)
        if (j->InvolvesBody(b)) j->Break();
}

void PhysicsWorld::JointAxesChanged(RigidBody* b) {
    for (HingeJoint* j : joints)
        if (j->constraint && j->InvolvesBody(b)) j->ApplyAxes();
}

// --- keeping Bullet in step with the scene ---

RigidBody* PhysicsWorld::FindOwner(const Collider* c) const {
    for (const Object* o = c->GetObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->world == this && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

void PhysicsWorld::Detach(Collider* c) {
    if (RigidBody* b = c->owner) {
        // Out of the Bullet world at once: its compound still points at this collider's shape.
        b->LeaveWorld();
        std::erase(b->colliders, c);
        b->shapeDirty = true;
        c->owner = nullptr;
        c->childIndex = -1;
    }
    RemoveStatic(c);
}

void PhysicsWorld::RemoveStatic(Collider* c) {
    if (!c->staticObject) return;
    impl->world.removeCollisionObject(c->staticObject.get());
    c->staticObject.reset();
}

void PhysicsWorld::PlaceStatic(Collider* c) {
    Object* o = c->GetObject();
    Vec3 scale = o->LossyScale();
    if (!c->shape || c->shapeDirty || scale != c->builtScale) {
        RemoveStatic(c);
        c->shape = c->CreateShape(scale);
        c->shape->setUserPointer(c);
        c->builtScale = scale;
        c->shapeDirty = false;
    }
    btTransform t =
        bt::MakeTransform(o->Position() + o->Rotation() * (c->center * scale), o->Rotation());
    if (!c->staticObject) {
        c->staticObject = std::make_unique<btCollisionObject>();
        btCollisionObject* obj = c->staticObject.get();
        obj->setCollisionShape(c->shape.get());
        obj->setUserPointer(c);
        obj->setUserIndex(StaticTag);
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        obj->setWorldTransform(t);
        impl->world.addCollisionObject(
            obj, btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        obj->setActivationState(ISLAND_SLEEPING);
    } else {
        c->staticObject->setWorldTransform(t);
        impl->world.updateSingleAabb(c->staticObject.get());
    }
}

void PhysicsWorld::SyncCollider(Collider* c) {
    Object* o = c->GetObject();
    bool moved = o->TransformStamp() != c->stamp;
    if (!moved && !c->needsResolve && !c->shapeDirty) return;
    RigidBody* owner = FindOwner(c);
    c->needsResolve = false;
    if (owner != c->owner) {
        Detach(c);
        if (owner) {
            c->owner = owner;
            owner->colliders.push_back(c);
            owner->shapeDirty = true;
            owner->LeaveWorld();
        } else {
            PlaceStatic(c);
        }
    } else if (owner) {
        if (c->shapeDirty || o->LossyScale() != c->builtScale) {
            owner->shapeDirty = true;
        } else {
            // Moved relative to its body (not merely carried along)?
            Object* bo = owner->GetObject();
            Quat inv = glm::inverse(bo->Rotation());
            Vec3 rel = inv * (o->Position() + o->Rotation() * (c->center * c->builtScale) -
                              bo->Position());
            Quat relQ = glm::normalize(inv * o->Rotation());
            if (glm::length(rel - c->relPosition) > 1e-5f ||
                std::fabs(glm::dot(relQ, c->relRotation)) < 1.0f - 1e-6f)
                owner->shapeDirty = true;
        }
    } else {
        PlaceStatic(c);
    }
    c->stamp = o->TransformStamp();
}

void PhysicsWorld::Sync() {
    if (ownersDirty) {
        for (Collider* c : colliders) c->needsResolve = true;
        ownersDirty = false;
    }
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(colliders[i]);
    for (RigidBody* b : bodies) {
        if (b->shapeDirty || !b->inWorld)
            b->Rebuild();
        else if (b->GetObject()->TransformStamp() != b->stamp)
            b->Teleport();
    }
    for (HingeJoint* j : joints)
        if (!j->constraint) j->Form();
}

void PhysicsWorld::SyncTransforms() {
    Sync();
    for (RigidBody* b : bodies)
        if (b->displaced) {
            b->WritePose(b->current);
            b->RecordStamps();
        }
}

// --- collision filtering ---

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    auto list = [](const btCollisionObject* o, Collider*& single) -> std::span<Collider* const> {
        if (o->getUserIndex() == BodyTag) {
            auto* rb = static_cast<RigidBody*>(o->getUserPointer());
            return rb->colliders;
        }
        if (o->getUserIndex() == StaticTag) {
            single = static_cast<Collider*>(o->getUserPointer());
            return {&single, 1};
        }
        return {};
    };
    Collider *sa = nullptr, *sb = nullptr;
    auto la = list(a, sa);
    auto lb = list(b, sb);
    for (Collider* x : la)
        for (Collider* y : lb)
            if (!x->IgnoresId(y->id)) return true;
    return false;
}

void PhysicsWorld::RefreshPairs(Collider* c) {
    btCollisionObject* o = nullptr;
    if (c->owner && c->owner->inWorld)
        o = c->owner->body.get();
    else if (c->staticObject)
        o = c->staticObject.get();
    if (o) impl->world.refreshBroadphaseProxy(o);
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    // Kept sorted: the broadphase filter looks ids up for every pair it considers.
    auto set = [ignore](Collider* x, uint32_t other) {
        auto it = std::lower_bound(x->ignored.begin(), x->ignored.end(), other);
        bool has = it != x->ignored.end() && *it == other;
        if (ignore && !has) x->ignored.insert(it, other);
        if (!ignore && has) x->ignored.erase(it);
    };
    set(a, b->id);
    set(b, a->id);
    RefreshPairs(a);
    RefreshPairs(b);
}

bool PhysicsWorld::IsIgnoringCollision(const Collider* a, const Collider* b) const {
    return a && b && a->IgnoresId(b->id);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == StaticTag) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != BodyTag) return nullptr;
    auto* rb = static_cast<RigidBody*>(o->getUserPointer());
    if (rb->colliders.size() == 1) return rb->colliders[0];
    if (childIndex >= 0 && childIndex < static_cast<int>(rb->colliders.size()))
        return rb->colliders[childIndex];
    return nullptr;
}

// --- the step ---

namespace {
// A step that can move some point of a body further than this (or than its thinnest
// half-dimension) gets contacts ahead of time; their probes start this far outside the body.
constexpr float ContactSlack = 0.02f;
}  // namespace

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    BeforeStep(dt);
    stepping = true;
    impl->world.stepSimulation(dt, 0, dt);
    stepping = false;
    impl->aabbsStale = true;
    for (RigidBody* b : bodies)
        if (b->inWorld) b->ReadBack();
    DeliverContacts();
}

void PhysicsWorld::BeforeStep(float dt) {
    Sync();
    int iterations = std::max(DefaultSolverIterations, 1);
    for (RigidBody* b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody* rb = b->body.get();
        iterations = std::max(iterations, b->solverIterations);
        if (b->kinematic) {
            if (b->hasTargetPosition || b->hasTargetRotation) {
                RigidBody::Pose p = b->current;
                if (b->hasTargetPosition) p.p = b->targetPosition;
                if (b->hasTargetRotation) p.q = b->targetRotation;
                b->hasTargetPosition = b->hasTargetRotation = false;
                // Bullet derives a kinematic body's velocity from its previous (interpolation)
                // transform to its current one, and would show joints and contacts the body
                // already at the end of the move yet still moving: a grip trails by a step.
                // So the body stays at its start pose during the step, the previous pose is
                // put one move behind to give the move's velocity, and the end pose is set
                // after the step.
                btTransform now = rb->getWorldTransform();
                btTransform end =
                    bt::MakeTransform(p.p, p.q) * bt::MakeTransform(b->comLocal.p, b->comLocal.q);
                btQuaternion turn = end.getRotation() * now.getRotation().inverse();
                btTransform behind(turn.inverse() * now.getRotation(),
                                   now.getOrigin() - (end.getOrigin() - now.getOrigin()));
                rb->setInterpolationWorldTransform(behind);
                b->moveEnd = p;
                b->moving = true;
            }
            continue;
        }
        btVector3 v = rb->getLinearVelocity();
        btVector3 w = rb->getAngularVelocity();
        if (b->drag > 0) v *= 1.0f / (1.0f + b->drag * dt);
        if (b->angularDrag > 0) w *= 1.0f / (1.0f + b->angularDrag * dt);
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        b->preVelocity = bt::ToVec3(v);
        b->preAngularVelocity = bt::ToVec3(w);
    }
    for (HingeJoint* j : joints)
        if (j->constraint) j->Drive(dt);
    impl->solver.leastIterations = iterations;
    impl->world.getSolverInfo().m_numIterations = iterations * JointSolver::MostIterationsFactor;
}

void PhysicsWorld::ClampSpin() {
    for (RigidBody* b : bodies) {
        if (!b->inWorld || b->kinematic) continue;
        btRigidBody* rb = b->body.get();
        btVector3 w = rb->getAngularVelocity();
        float maxW = b->maxAngularVelocity;
        if (w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
    }
}

void PhysicsWorld::AfterTick(float) {
    for (RigidBody* b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody* rb = b->body.get();
        if (b->kinematic) {
            if (b->moving) {
                btTransform end = bt::MakeTransform(b->moveEnd.p, b->moveEnd.q) *
                                  bt::MakeTransform(b->comLocal.p, b->comLocal.q);
                rb->setWorldTransform(end);
                rb->setInterpolationWorldTransform(end);
                b->moving = false;
            }
            b->preVelocity = bt::ToVec3(rb->getLinearVelocity());
            b->preAngularVelocity = bt::ToVec3(rb->getAngularVelocity());
        }
    }
    CollectContacts();
}

void PhysicsWorld::AddSpeculativeContacts(float dt) {
    // A fast body's shapes are swept along the step it is about to take. Where one would enter
    // a surface, contacts are put there ahead of time, as far away as the surface still is:
    // the solver then lets the body close that gap in this step and no more, together with
    // its joints, so nothing passes through and nothing is moved behind the solver's back.
    Impl& m = *impl;
    m.touching.clear();
    bool any = false;
    for (RigidBody* b : bodies) {
        b->fast = false;
        if (!b->inWorld || b->kinematic || !b->continuous || b->thinnest <= 0 ||
            b->colliders.empty())
            continue;
        btRigidBody* rb = b->body.get();
        btVector3 v = rb->getLinearVelocity() + rb->getGravity() * rb->getLinearFactor() * dt;
        float travel = (v.length() + rb->getAngularVelocity().length() * b->reach) * dt;
        b->fast = travel > std::min(b->thinnest, ContactSlack);
        any |= b->fast;
    }
    if (!any) return;
    // Surfaces a fast body already touches: it may be turning into them, which no sweep sees
    // (a shape starting in contact has no first hit).
    for (int i = 0; i < m.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        if (man->getNumContacts() == 0) continue;
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* me = side == 0 ? man->getBody0() : man->getBody1();
            if (me->getUserIndex() != BodyTag) continue;
            auto* b = static_cast<RigidBody*>(me->getUserPointer());
            if (!b->fast) continue;
            const btManifoldPoint& pt = man->getContactPoint(0);
            // Bullet's normal points from body 1 toward body 0.
            btVector3 n = side == 0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            m.touching.push_back({b, side == 0 ? man->getBody1() : man->getBody0(), n,
                                  side == 0 ? pt.m_index0 : pt.m_index1,
                                  side == 0 ? pt.m_index1 : pt.m_index0});
        }
    }
    for (RigidBody* b : bodies)
        if (b->fast) AddSpeculativeContacts(b, dt);
}

namespace {
// Points of a shape (its own frame) that can lead it into a surface facing `toward` (also in
// the shape's frame): a box's corners, a capsule's two cap tips, a sphere's nearest point.
int LeadingPoints(const btConvexShape* shape, const btVector3& toward, btVector3* out) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(shape);
            for (int i = 0; i < 8; ++i) box->getVertex(i, out[i]);
            return 8;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            axis[cap->getUpAxis()] = cap->getHalfHeight();
            btVector3 tip = toward.normalized() * cap->getRadius();
            out[0] = axis + tip;
            out[1] = -axis + tip;
            return 2;
        }
        default:
            out[0] = shape->localGetSupportingVertex(toward);
            return 1;
    }
}
}  // namespace

void PhysicsWorld::AddSpeculativeContacts(RigidBody* b, float dt) {
    btRigidBody* rb = b->body.get();
    // The unconstrained step: velocity plus this step's gravity.
    const btVector3 v = rb->getLinearVelocity() + rb->getGravity() * rb->getLinearFactor() * dt;
    const btVector3 w = rb->getAngularVelocity();
    const btTransform from = rb->getWorldTransform();
    btTransform to;
    btTransformUtil::integrateTransform(from, v, w, dt, to);
    const btScalar reachThisStep = (v.length() + w.length() * b->reach) * dt;

    // Nothing the body may collide with anywhere near its path (every point of it stays
    // within its reach of the line its centre of mass takes): no sweep could meet anything,
    // so none is made. High in the air this is most steps of a fast body.
    bool touches = false;
    for (const Impl::Touch& t : impl->touching) touches |= t.body == b;
    if (!touches) {
        struct Nearby : btBroadphaseAabbCallback {
            explicit Nearby(const Impl::SweepCallback& f) : filter(f) {}
            bool process(const btBroadphaseProxy* proxy) override {
                found |= filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy));
                return !found;
            }
            const Impl::SweepCallback& filter;
            bool found = false;
        };
        Impl::SweepCallback filter(rb, impl.get(), from, to, from.getOrigin(), to.getOrigin(), v,
                                   w);
        Nearby near(filter);
        // Room for the shapes' collision margins on top of the reach.
        const btScalar room = b->reach + 2 * ContactSlack + 0.1f;
        btVector3 lo = from.getOrigin(), hi = from.getOrigin();
        lo.setMin(to.getOrigin());
        hi.setMax(to.getOrigin());
        lo -= btVector3(room, room, room);
        hi += btVector3(room, room, room);
        impl->broadphase.aabbTest(lo, hi, near);
        if (!near.found) return;
    }

    struct Found {
        btVector3 onShape, onSurface, normal;
        btScalar gap;
    };
    // Contacts of one shape with one surface: where its leading points' paths cross the
    // surface, each as far from it as the point is now. (One point alone would let the shape
    // pivot on it and swing the rest through.)
    auto contact = [&](const btConvexShape* shape, const btTransform& local, int index,
                       const btCollisionObject* other, int otherChild, const btVector3& normal,
                       const Found* fallback) {
        btTransform t0 = from * local;
        btVector3 lead[8];
        int n = LeadingPoints(shape, t0.getBasis().transpose() * -normal, lead);
        Found found[9];
        int count = 0;
        for (int i = 0; i < n; ++i) {
            // Straight toward the surface, from a little outside the point (one resting on the
            // surface still meets it), as far as any point of the body can go in a step. A
            // point moving away gets its contact too: the solve may turn it back.
            btVector3 p0 = t0 * lead[i];
            btVector3 start = p0 + normal * ContactSlack, end = p0 - normal * reachThisStep;
            btCollisionWorld::ClosestRayResultCallback ray(start, end);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), start),
                                            btTransform(btQuaternion::getIdentity(), end),
                                            const_cast<btCollisionObject*>(other),
                                            other->getCollisionShape(), other->getWorldTransform(),
                                            ray);
            if (!ray.hasHit()) continue;
            btVector3 nrm = ray.m_hitNormalWorld.normalized();
            btScalar gap = std::max(btScalar(0), (p0 - ray.m_hitPointWorld).dot(nrm));
            found[count++] = {p0, ray.m_hitPointWorld, nrm, gap};
        }
        if (count == 0 && fallback) found[count++] = *fallback;
        const Collider* c0 = ColliderOf(rb, index);
        const Collider* c1 = ColliderOf(other, otherChild);
        const PhysicMaterial& m0 = c0 ? c0->EffectiveMaterial() : PhysicMaterial::Default();
        const PhysicMaterial& m1 = c1 ? c1->EffectiveMaterial() : PhysicMaterial::Default();
        btPersistentManifold* manifold = nullptr;
        for (int i = 0; i < count; ++i) {
            // A manifold holds four points.
            if (i % 4 == 0) manifold = impl->world.NewPredictiveManifold(rb, other);
            const Found& f = found[i];
            btManifoldPoint pt(from.invXform(f.onShape),
                               other->getWorldTransform().invXform(f.onSurface), f.normal, f.gap);
            pt.m_positionWorldOnA = f.onShape;
            pt.m_positionWorldOnB = f.onSurface;
            pt.m_index0 = index;
            pt.m_index1 = otherChild;
            pt.m_combinedFriction = PhysicMaterial::CombinedFriction(m0, m1);
            pt.m_combinedRestitution = 0;
            manifold->addManifoldPoint(pt, true);
        }
    };
    auto sweep = [&](const btCollisionShape* child, const btTransform& local, int index) {
        if (!child->isConvex()) return;
        auto* shape = static_cast<const btConvexShape*>(child);
        btTransform t0 = from * local, t1 = to * local;
        Impl::SweepCallback cb(rb, impl.get(), t0, t1, from.getOrigin(), to.getOrigin(), v, w);
        impl->world.convexSweepTest(shape, t0, t1, cb, 0);
        const btCollisionObject* swept = cb.hasHit() ? cb.m_hitCollisionObject : nullptr;
        if (swept) {
            // Should no leading point meet it (an edge of the surface met first), the swept
            // contact itself.
            btVector3 at = cb.m_hitPointWorld;
            btVector3 normal = cb.m_hitNormalWorld.normalized();
            btVector3 com = from.getOrigin().lerp(to.getOrigin(), cb.m_closestHitFraction);
            btVector3 onShape = at - (v + w.cross(at - com)) * (cb.m_closestHitFraction * dt);
            Found edge{onShape, at, normal, std::max(btScalar(0), (onShape - at).dot(normal))};
            contact(shape, local, index, swept, cb.otherChild, normal,
                    cb.m_closestHitFraction > 1e-4f ? &edge : nullptr);
        }
        for (const Impl::Touch& t : impl->touching)
            if (t.body == b && t.child == index && t.other != swept)
                contact(shape, local, index, t.other, t.otherChild, t.normal, nullptr);
    };
    const btCollisionShape* shape = rb->getCollisionShape();
    if (shape->isCompound()) {
        auto* cs = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < cs->getNumChildShapes(); ++i)
            sweep(cs->getChildShape(i), cs->getChildTransform(i), i);
    } else {
        sweep(shape, btTransform::getIdentity(), 0);
    }
}

void PhysicsWorld::CollectContacts() {
    Impl& m = *impl;
    m.raw.clear();
    int order = 0;
    int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        // A contact set up ahead of time touches once the solver had to push on it: the body
        // closed the gap in this step.
        bool predictive = m.world.IsPredictive(man);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        // The points were found before the step moved the bodies: measure them again where
        // the step left them (a part leaving a surface no longer touches it).
        if (!predictive)
            man->refreshContactPoints(o0->getWorldTransform(), o1->getWorldTransform());
        int n = man->getNumContacts();
        if (n == 0) continue;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            if (predictive ? pt.getAppliedImpulse() <= 0 : pt.getDistance() > ContactOffset)
                continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Bullet's normal points from body 1 toward body 0.
            Vec3 normal0 = bt::ToVec3(pt.m_normalWorldOnB);
            Vec3 impulse0 = normal0 * pt.m_appliedImpulse +
                            bt::ToVec3(pt.m_lateralFrictionDir1) * pt.m_appliedImpulseLateral1 +
                            bt::ToVec3(pt.m_lateralFrictionDir2) * pt.m_appliedImpulseLateral2;
            bool swap = c1->id < c0->id;
            Impl::RawPoint r;
            r.key = PairKey(c0->id, c1->id);
            r.order = order++;
            r.a = swap ? c1 : c0;
            r.b = swap ? c0 : c1;
            // (A contact set up ahead of time knows the shape's point only as it was before
            // the step: the surface point is where they meet.)
            r.point.Point = predictive ? bt::ToVec3(pt.getPositionWorldOnB())
                                       : 0.5f * (bt::ToVec3(pt.getPositionWorldOnA()) +
                                                 bt::ToVec3(pt.getPositionWorldOnB()));
            r.point.Normal = swap ? -normal0 : normal0;
            r.point.Separation = predictive ? 0.0f : pt.getDistance();
            r.impulse = swap ? -impulse0 : impulse0;
            m.raw.push_back(r);
        }
    }
    std::sort(m.raw.begin(), m.raw.end(), [](const Impl::RawPoint& x, const Impl::RawPoint& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    std::swap(m.previousPairs, m.pairs);
    m.pairs.clear();
    m.pointsA.clear();
    m.pointsB.clear();
    auto velocityAt = [](const Collider* c, Vec3 p) {
        const RigidBody* b = c->owner;
        if (!b) return Vec3(0.0f);
        Vec3 com = bt::ToVec3(b->body->getWorldTransform().getOrigin());
        return b->preVelocity + glm::cross(b->preAngularVelocity, p - com);
    };
    for (size_t i = 0; i < m.raw.size();) {
        size_t j = i;
        Impl::Pair pair;
        pair.key = m.raw[i].key;
        pair.a = m.raw[i].a;
        pair.b = m.raw[i].b;
        pair.first = static_cast<int>(m.pointsA.size());
        for (; j < m.raw.size() && m.raw[j].key == pair.key; ++j) {
            ContactPoint p = m.raw[j].point;
            m.pointsA.push_back(p);
            p.Normal = -p.Normal;
            m.pointsB.push_back(p);
            pair.impulse += m.raw[j].impulse;
        }
        pair.count = static_cast<int>(j - i);
        Vec3 at = m.raw[i].point.Point;
        pair.relativeVelocity = velocityAt(m.raw[i].a, at) - velocityAt(m.raw[i].b, at);
        auto it = std::lower_bound(m.previousPairs.begin(), m.previousPairs.end(), pair.key,
                                   [](const Impl::Pair& p, uint64_t key) { return p.key < key; });
        bool existed = it != m.previousPairs.end() && it->key == pair.key;
        pair.kind = existed ? ContactKind::Stay : ContactKind::Enter;
        m.pairs.push_back(pair);
        i = j;
    }
    m.exits.clear();
    for (const Impl::Pair& p : m.previousPairs) {
        auto it = std::lower_bound(m.pairs.begin(), m.pairs.end(), p.key,
                                   [](const Impl::Pair& q, uint64_t key) { return q.key < key; });
        if (it == m.pairs.end() || it->key != p.key) {
            Impl::Pair e = p;
            e.kind = ContactKind::Exit;
            e.count = 0;
            m.exits.push_back(e);
        }
    }
    m.world.ReleasePredictive();
}

namespace {
void Send(Object* target, ContactKind kind, const Ref<Collider>& self, const Ref<Collider>& other,
          bool needOther, Contact contact) {
    Ref<Object> alive(target);
    for (size_t i = 0;; ++i) {
        Object* o = alive.Get();
        if (!o || i >= o->Components().size()) return;
        Collider* s = self.Get();
        if (!s || (needOther && !other.Get())) return;
        contact.ThisCollider = s;
        contact.OtherCollider = other.Get();
        contact.ThisBody = s->AttachedBody();
        contact.OtherBody = contact.OtherCollider ? contact.OtherCollider->AttachedBody() : nullptr;
        Component* comp = o->Components()[i].get();
        if (!comp->IsActiveAndEnabled()) continue;
        switch (kind) {
            case ContactKind::Enter:
                comp->OnContactEnter(contact);
                break;
            case ContactKind::Stay:
                comp->OnContactStay(contact);
                break;
            case ContactKind::Exit:
                comp->OnContactExit(contact);
                break;
        }
    }
}

// Tells one side: the components of its body's object, then of the collider's own object.
void Tell(ContactKind kind, const Ref<Collider>& self, const Ref<Collider>& other,
          std::span<const ContactPoint> points, Vec3 relativeVelocity, Vec3 impulse) {
    Collider* s = self.Get();
    if (!s) return;
    bool needOther = kind != ContactKind::Exit;
    if (needOther && !other.Get()) return;
    Contact c;
    c.Points = points;
    c.RelativeVelocity = relativeVelocity;
    c.Impulse = impulse;
    Object* bodyObject = s->AttachedBody() ? s->AttachedBody()->GetObject() : nullptr;
    Object* own = s->GetObject();
    if (bodyObject) Send(bodyObject, kind, self, other, needOther, c);
    if (own != bodyObject && self.Get()) Send(own, kind, self, other, needOther, c);
}
}  // namespace

void PhysicsWorld::DeliverContacts() {
    Impl& m = *impl;
    // Callbacks may destroy colliders or step nothing else; work on this step's records only.
    for (const Impl::Pair& p : m.pairs) {
        if (p.kind == ContactKind::Exit) continue;
        std::span<const ContactPoint> a(m.pointsA.data() + p.first, p.count);
        std::span<const ContactPoint> b(m.pointsB.data() + p.first, p.count);
        Tell(p.kind, p.a, p.b, a, p.relativeVelocity, p.impulse);
        Tell(p.kind, p.b, p.a, b, -p.relativeVelocity, -p.impulse);
    }
    for (const Impl::Pair& p : m.exits) {
        Tell(ContactKind::Exit, p.a, p.b, {}, Vec3(0.0f), Vec3(0.0f));
        Tell(ContactKind::Exit, p.b, p.a, {}, Vec3(0.0f), Vec3(0.0f));
    }
}

void PhysicsWorld::Interpolate(float alpha) {
    alpha = Clamp01(alpha);
    for (RigidBody* b : bodies) {
        if (!b->inWorld || !b->interpolation) continue;
        // Leave alone an object the game has just moved: the next sync teleports to it.
        if (b->GetObject()->TransformStamp() != b->stamp) continue;
        const RigidBody::Pose &p0 = b->previous, &p1 = b->current;
        if (p0.p == p1.p && p0.q == p1.q && !b->displaced) continue;
        RigidBody::Pose p{glm::mix(p0.p, p1.p, alpha), Slerp(p0.q, p1.q, alpha)};
        b->WritePose(p);
        b->displaced = true;
        b->RecordStamps();
    }
}

// --- ray casts ---

namespace {
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    RaycastHit* hits;
    int capacity;
    int count = 0;
    btVector3 from, dir;
    float length;
    std::function<Collider*(const btCollisionObject*, int)> find;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = find(r.m_collisionObject, child);
        if (!c) return 1;
        RaycastHit h;
        h.Distance = r.m_hitFraction * length;
        h.Point = bt::ToVec3(from + dir * h.Distance);
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        h.Normal = glm::normalize(bt::ToVec3(n));
        h.HitCollider = c;
        h.HitBody = c->AttachedBody();
        int at = count;
        while (at > 0 && hits[at - 1].Distance > h.Distance) --at;
        if (at >= capacity) return 1;
        int last = std::min(count, capacity - 1);
        for (int i = last; i > at; --i) hits[i] = hits[i - 1];
        hits[at] = h;
        if (count < capacity) ++count;
        return 1;  // keep collecting
    }
};
}  // namespace

int PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits,
                          int capacity) {
    float len = glm::length(direction);
    if (!hits || capacity <= 0 || !(maxDistance > 0) || !(len > 1e-9f)) return 0;
    if (!stepping) Sync();
    if (impl->aabbsStale) {
        impl->world.updateAabbs();
        impl->aabbsStale = false;
    }
    Vec3 d = direction / len;
    if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
    RayCallback cb;
    cb.world = this;
    cb.hits = hits;
    cb.capacity = capacity;
    cb.from = bt::ToBt(origin);
    cb.dir = bt::ToBt(d);
    cb.length = maxDistance;
    cb.find = [this](const btCollisionObject* o, int child) { return ColliderOf(o, child); };
    impl->world.rayTest(cb.from, bt::ToBt(origin + d * maxDistance), cb);
    return cb.count;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    return Raycast(origin, direction, maxDistance, &hit, 1) == 1;
}

}  // namespace tw
