// The same scene run twice gives bit-identical bodies, and hot paths allocate nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/ThreadAllocations.h"

namespace tw {
namespace {

// Two checks on the physics step: repeatability and allocation. RunScene builds a jointed chain in
// a Loop of its own, steps it and flattens the bodies into floats, and the first test calls it
// twice and compares the lists element by element. The second test lets a pile of boxes settle,
// then reads an allocation counter around a raycast and around further steps.
constexpr int Planar = RigidBodyConstraints::FreezePositionZ |
                       RigidBodyConstraints::FreezeRotationX |
                       RigidBodyConstraints::FreezeRotationY;

// A driven three-link chain tumbling onto a floor and a kinematic shuttle; returns every
// body's pose and velocity after 150 steps.
std::vector<float> RunScene() {
    // Local to the call, so the second run builds its scene from scratch; the body pointers below
    // are read before it goes away.
    Loop loop;
    Scene& scene = loop.GetScene();
    Object* floor = scene.Create("Floor");
    floor->SetPosition(Vec3(0, -0.5f, 0));
    floor->Add<BoxCollider>(Vec3(20, 1, 4));
    std::vector<RigidBody*> bodies;
    RigidBody* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        Object* o = scene.Create("Link");
        o->SetPosition(Vec3(0.3f * i, 2.0f - 0.5f * i, 0));
        auto* rb = o->Add<RigidBody>();
        rb->SetConstraints(Planar);
        rb->SetContinuousCollision(true);
        o->Add<CapsuleCollider>(0.06f, 0.5f, 1, Vec3(0, -0.25f, 0));
        // The first link has no predecessor and stays unpinned, so three links get two hinges.
        if (previous) {
            auto* j = o->Add<HingeJoint>();
            j->SetConnectedBody(previous);
            j->SetUseLimits(true);
            j->SetLimits({-90, 120, 0});
            j->SetUseSpring(true);
            j->SetSpring({15, 1.5f, 40});
        }
        bodies.push_back(rb);
        previous = rb;
    }
    bodies[0]->SetVelocity(Vec3(2, 3, 0));
    bodies[0]->SetAngularVelocity(Vec3(0, 0, 6));
    for (int i = 0; i < 150; ++i) loop.Frame(Time::FixedDeltaTime);
    std::vector<float> state;
    for (RigidBody* rb : bodies) {
        Vec3 p = rb->Position(), v = rb->Velocity(), w = rb->AngularVelocity();
        Quat q = rb->Rotation();
        // Ten floats per link; v.z, w.x and w.y are left out because Planar freezes those axes.
        state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, w.z});
    }
    return state;
}

TEST(DeterminismTest, SameSceneTwiceIsBitIdentical) {
    std::vector<float> first = RunScene();
    std::vector<float> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    // Exact comparison, with no tolerance. The printed index locates a mismatch: 23 is link 23 /
    // 10 = 2, component 23 % 10 = 3, its q.w.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

using AllocationTest = PhysicsFixture;

TEST_F(AllocationTest, RaycastsAndSteadyStepsAllocateNothing) {
    Floor();
    for (int i = 0; i < 5; ++i) DynamicBox("Box", Vec3(0.2f * i, 0.5f + i, 0), Vec3(0.5f));
    Step(120);  // settled: pools and contact buffers have grown to size
    RaycastHit hits[16];
    long before = test::ThreadAllocations();
    int n = Physics().Raycast(Vec3(0.4f, 10, 0), Vec3(0, -1, 0), 30, hits, 16);
    EXPECT_EQ(test::ThreadAllocations() - before, 0);
    // Guards against a ray that misses everything and so proves nothing.
    EXPECT_GE(n, 2);
    // A new baseline, so that only the 20 steps are counted.
    before = test::ThreadAllocations();
    Step(20);
    EXPECT_EQ(test::ThreadAllocations() - before, 0);
}

}  // namespace
}  // namespace tw
