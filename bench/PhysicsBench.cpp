// One physics step of an athlete-like ragdoll: eleven bodies joined by ten spring hinges with
// the implicit PD drive, planar constraints, continuous collision, standing on a box.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Loop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

// Leaves a body movement in x and y and rotation about z, the axis Connect gives the hinges, so
// the doll cannot topple sideways.
constexpr int Planar = RigidBodyConstraints::FreezePositionZ |
                       RigidBodyConstraints::FreezeRotationX |
                       RigidBodyConstraints::FreezeRotationY;

// Order matters in parts: Build adds the pelvis first and the torso second, and the benchmark
// picks them out as parts[0] and parts[1].
struct Ragdoll {
    std::vector<RigidBody*> parts;
    std::vector<Collider*> colliders;
    std::vector<HingeJoint*> joints;
};

RigidBody* Part(Scene& scene, Object* root, Ragdoll& r, const char* name, Vec3 pos, float mass) {
    Object* o = scene.Create(name, root);
    o->SetPosition(pos);
    auto* rb = o->Add<RigidBody>();
    rb->SetMass(mass);
    rb->SetConstraints(Planar);
    rb->SetInterpolation(true);
    rb->SetContinuousCollision(true);
    rb->SetDrag(0.02f);
    rb->SetAngularDrag(0.3f);
    rb->SetSolverIterations(14);
    rb->SetSolverVelocityIterations(6);
    rb->SetMaxAngularVelocity(40);
    r.parts.push_back(rb);
    return rb;
}

// Unscaled, the capsule is 1 wide and 2 tall, so the scale makes it thick wide and len tall, and
// the shift puts its top at the body's origin. A thigh of 0.44 by 0.16 gets radius 0.08 and ends
// at the knee.
void Capsule(Scene& scene, Ragdoll& r, RigidBody* rb, float len, float thick) {
    Object* o = scene.Create("Shape", rb->GetObject());
    o->SetLocalPosition(Vec3(0, -len / 2, 0));
    o->SetLocalScale(Vec3(thick, len / 2, thick));
    r.colliders.push_back(o->Add<CapsuleCollider>(0.5f, 2.0f, 1));
}

// The size rides on a child's scale, so the body's own object stays unscaled and the anchors
// Connect converts into its local space keep their lengths.
void Box(Scene& scene, Ragdoll& r, RigidBody* rb, Vec3 centre, Vec3 size) {
    Object* o = scene.Create("Shape", rb->GetObject());
    o->SetLocalPosition(centre);
    o->SetLocalScale(size);
    r.colliders.push_back(o->Add<BoxCollider>());
}

// The point at is in world space, so the child must already be in place when it is converted.
void Connect(Ragdoll& r, RigidBody* child, RigidBody* parent, Vec3 at, float freq, float lo,
             float hi, float inertia, float target) {
    auto* j = child->GetObject()->Add<HingeJoint>();
    j->SetConnectedBody(parent);
    j->SetAnchor(child->GetObject()->InverseTransformPoint(at));
    j->SetAxis(Vec3(0, 0, 1));
    j->SetUseLimits(true);
    j->SetLimits({lo, hi, 0});
    j->SetUseSpring(true);
    float w = freq * 1.6f;  // standing strength
    // Damping of 2 * inertia * w is critical for this stiffness, so a joint settles on target
    // without swinging past. For the torso w = 16 * 1.6 = 25.6 with inertia 1, giving 655.36 and
    // 51.2.
    j->SetSpring({inertia * w * w, 2 * inertia * w, target});
    r.joints.push_back(j);
}

// Heights are measured from o and must agree with the shapes: the torso starts at the pelvis top,
// 0.98 + 0.11 = 1.09, and the knee is at 0.92 - 0.44 = 0.48.
Ragdoll Build(Scene& scene, Vec3 o) {
    Ragdoll r;
    Object* root = scene.Create("Player");
    RigidBody* pelvis = Part(scene, root, r, "Pelvis", o + Vec3(0, 0.98f, 0), 8);
    Box(scene, r, pelvis, Vec3(0.0f), Vec3(0.32f, 0.22f, 0.30f));
    RigidBody* torso = Part(scene, root, r, "Torso", o + Vec3(0, 1.09f, 0), 12);
    Box(scene, r, torso, Vec3(0, 0.27f, 0), Vec3(0.38f, 0.54f, 0.28f));
    RigidBody* head = Part(scene, root, r, "Head", o + Vec3(0, 1.63f, 0), 4);
    Object* skull = scene.Create("Shape", head->GetObject());
    skull->SetLocalPosition(Vec3(0, 0.16f, 0));
    r.colliders.push_back(skull->Add<SphereCollider>(0.14f));
    Connect(r, torso, pelvis, o + Vec3(0, 1.09f, 0), 16, -60, 40, 1.0f, 0);
    Connect(r, head, torso, o + Vec3(0, 1.63f, 0), 16, -50, 40, 0.155f, 0);
    for (int side = 0; side < 2; ++side) {
        float za = side == 0 ? -0.2f : 0.2f, zl = side == 0 ? -0.09f : 0.09f;
        RigidBody* upper = Part(scene, root, r, "UpperArm", o + Vec3(0, 1.56f, za), 2);
        Capsule(scene, r, upper, 0.30f, 0.11f);
        RigidBody* lower = Part(scene, root, r, "LowerArm", o + Vec3(0, 1.26f, za), 1.5f);
        Capsule(scene, r, lower, 0.30f, 0.09f);
        RigidBody* thigh = Part(scene, root, r, "Thigh", o + Vec3(0, 0.92f, zl), 6);
        Capsule(scene, r, thigh, 0.44f, 0.16f);
        RigidBody* shin = Part(scene, root, r, "Shin", o + Vec3(0, 0.48f, zl), 4);
        Capsule(scene, r, shin, 0.40f, 0.12f);
        // The foot belongs to the shin, with no ankle joint. Its sole is 0.48 - 0.42 - 0.04 = 0.02
        // above o.
        Box(scene, r, shin, Vec3(0.05f, -0.42f, 0), Vec3(0.24f, 0.08f, 0.11f));
        Connect(r, upper, torso, o + Vec3(0, 1.56f, za), 18, -90, 180, 0.062f, 8);
        Connect(r, lower, upper, o + Vec3(0, 1.26f, za), 18, -5, 150, 0.046f, 12);
        Connect(r, thigh, pelvis, o + Vec3(0, 0.92f, zl), 20, -60, 150, 0.4f, 0);
        Connect(r, shin, thigh, o + Vec3(0, 0.48f, zl), 20, -155, 5, 0.263f, 0);
    }
    return r;
}

// state.range(0): extra static colliders along the track (a built level has a few hundred).
void BM_RagdollStep(benchmark::State& state) {
    Loop loop;
    Scene& scene = loop.GetScene();
    PhysicsWorld& physics = loop.Physics();
    physics.SetGravity(Vec3(0, -13, 0));
    physics.DefaultSolverIterations = 12;
    physics.DefaultSolverVelocityIterations = 4;
    physics.DefaultMaxAngularSpeed = 40;
    Object* ground = scene.Create("Platform");
    ground->SetPosition(Vec3(0, -0.5f, 0.5f));
    ground->Add<BoxCollider>(Vec3(8, 1, 3));
    // The pieces begin at x = 5.7 while the platform ends at 4, so they fill the world without
    // touching the standing doll.
    for (int i = 0; i < state.range(0); ++i) {
        Object* piece = scene.Create("Piece");
        piece->SetPosition(Vec3(6.0f + 0.7f * i, 0.5f * (i % 5), 0.5f));
        piece->Add<BoxCollider>(Vec3(0.6f, 0.3f, 3));
    }
    Ragdoll r = Build(scene, Vec3(0, 0.03f, 0));
    // Neighbouring shapes overlap at the joints, and contacts between them would fight the hinges.
    // Starting j at i + 1 takes each of the 78 pairs once.
    for (size_t i = 0; i < r.colliders.size(); ++i)
        for (size_t j = i + 1; j < r.colliders.size(); ++j)
            physics.IgnoreCollision(r.colliders[i], r.colliders[j]);
    // Standing: the pelvis keeps upright, as the athlete's does.
    r.parts[0]->SetConstraints(Planar | RigidBodyConstraints::FreezeRotationZ);
    const float dt = Time::FixedDeltaTime;
    // Lets the doll drop the 0.05 to the platform and settle before timing; the timed loop then
    // steps physics alone, without the rest of a frame.
    for (int i = 0; i < 150; ++i) loop.Frame(dt);
    for (auto _ : state) {
        physics.Step(dt);
        benchmark::DoNotOptimize(r.parts[1]->Position());
    }
    // Shows whether the doll stayed up: built at 1.12, the torso should stand near 1.07, and a
    // much lower value means a fallen doll was timed.
    state.counters["torso_y"] = r.parts[1]->Position().y;
}
BENCHMARK(BM_RagdollStep)->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw
