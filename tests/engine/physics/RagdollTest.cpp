// An athlete-sized ragdoll (eleven bodies, ten driven hinges) standing and tumbling: the whole
// physics layer working together.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

constexpr int Planar = RigidBodyConstraints::FreezePositionZ |
                       RigidBodyConstraints::FreezeRotationX |
                       RigidBodyConstraints::FreezeRotationY;

class RagdollTest : public PhysicsFixture {
protected:
    struct Link {
        const char* name;
        int parent;  // index in links, −1 for the pelvis
        Vec3 at;     // body origin = joint point
        float mass;
        Vec3 box;  // collider size (capsules: x = diameter, y = length)
        bool capsule;
        float freq, lo, hi, inertia;
    };

    void Build(float strength) {
        const Link links[] = {
            {"Pelvis", -1, {0, 0.98f, 0}, 8, {0.32f, 0.22f, 0.3f}, false, 0, 0, 0, 0},
            {"Torso", 0, {0, 1.09f, 0}, 12, {0.38f, 0.54f, 0.28f}, false, 16, -60, 40, 1},
            {"Head", 1, {0, 1.63f, 0}, 4, {0.28f, 0.28f, 0.28f}, false, 16, -50, 40, 0.155f},
            {"UpperArm0", 1, {0, 1.56f, -0.2f}, 2, {0.11f, 0.3f, 0}, true, 18, -90, 180, 0.062f},
            {"LowerArm0", 3, {0, 1.26f, -0.2f}, 1.5f, {0.09f, 0.3f, 0}, true, 18, -5, 150, 0.046f},
            {"Thigh0", 0, {0, 0.92f, -0.09f}, 6, {0.16f, 0.44f, 0}, true, 20, -60, 150, 0.4f},
            {"Shin0", 5, {0, 0.48f, -0.09f}, 4, {0.12f, 0.4f, 0}, true, 20, -155, 5, 0.263f},
            {"UpperArm1", 1, {0, 1.56f, 0.2f}, 2, {0.11f, 0.3f, 0}, true, 18, -90, 180, 0.062f},
            {"LowerArm1", 7, {0, 1.26f, 0.2f}, 1.5f, {0.09f, 0.3f, 0}, true, 18, -5, 150, 0.046f},
            {"Thigh1", 0, {0, 0.92f, 0.09f}, 6, {0.16f, 0.44f, 0}, true, 20, -60, 150, 0.4f},
            {"Shin1", 9, {0, 0.48f, 0.09f}, 4, {0.12f, 0.4f, 0}, true, 20, -155, 5, 0.263f},
        };
        std::vector<Collider*> colliders;
        for (const Link& l : links) {
            Object* o = GetScene().Create(l.name);
            o->SetPosition(l.at + Vec3(0, 0.03f, 0));
            auto* rb = o->Add<RigidBody>();
            rb->SetMass(l.mass);
            rb->SetConstraints(Planar);
            rb->SetInterpolation(true);
            rb->SetContinuousCollision(true);
            rb->SetDrag(0.02f);
            rb->SetAngularDrag(0.3f);
            rb->SetSolverIterations(14);
            rb->SetMaxAngularVelocity(40);
            Object* shape = GetScene().Create("Shape", o);
            if (l.capsule) {
                shape->SetLocalPosition(Vec3(0, -l.box.y / 2, 0));
                colliders.push_back(shape->Add<CapsuleCollider>(l.box.x / 2, l.box.y, 1));
            } else {
                bool torsoOrHead = l.parent >= 0;
                shape->SetLocalPosition(Vec3(0, torsoOrHead ? l.box.y / 2 : 0, 0));
                colliders.push_back(shape->Add<BoxCollider>(l.box));
            }
            if (std::string(l.name).starts_with("Shin")) {
                Object* foot = GetScene().Create("Foot", o);
                foot->SetLocalPosition(Vec3(0.05f, -0.42f, 0));
                colliders.push_back(foot->Add<BoxCollider>(Vec3(0.24f, 0.08f, 0.11f)));
            }
            parts.push_back(rb);
            if (l.parent < 0) continue;
            auto* j = o->Add<HingeJoint>();
            j->SetConnectedBody(parts[l.parent]);
            j->SetUseLimits(true);
            j->SetLimits({l.lo, l.hi, 0});
            j->SetUseSpring(true);
            float w = l.freq * strength;
            j->SetSpring({l.inertia * w * w, 2 * l.inertia * w, 0});
            joints.push_back(j);
        }
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j)
                Physics().IgnoreCollision(colliders[i], colliders[j]);
    }

    // Largest distance between a joint's pivot as carried by its two bodies.
    float WorstGap() const {
        float worst = 0;
        for (HingeJoint* j : joints) {
            RigidBody* child = j->GetObject()->Get<RigidBody>();
            RigidBody* parent = j->ConnectedBody();
            Vec3 a = child->Position() + child->Rotation() * j->Anchor();
            Vec3 b = parent->Position() + parent->Rotation() * j->ConnectedAnchor();
            worst = std::max(worst, glm::length(a - b));
        }
        return worst;
    }

    std::vector<RigidBody*> parts;
    std::vector<HingeJoint*> joints;
};

TEST_F(RagdollTest, StandsOnItsDrivesWithThePelvisHeldUpright) {
    Physics().SetGravity(Vec3(0, -13, 0));
    Floor();
    Build(1.6f);
    parts[0]->SetConstraints(Planar | RigidBodyConstraints::FreezeRotationZ);
    Step(150);
    EXPECT_NEAR(parts[1]->Position().y, 1.12f, 0.08f);  // torso base near its built height
    EXPECT_LT(WorstGap(), 0.01f);
    for (HingeJoint* j : joints) EXPECT_LT(std::fabs(j->Angle()), 12.0f) << j->GetObject()->name;
}

TEST_F(RagdollTest, HardLandingOnTheFeetKeepsTheJointsShut) {
    // Upright at 17 m/s onto the floor, the drives standing-stiff: the feet stop within a
    // step and the whole body's momentum goes through the legs' joints in that one solve,
    // more than the requested iterations settle.
    Physics().SetGravity(Vec3(0, -13, 0));
    Floor();
    Build(1.6f);
    for (RigidBody* rb : parts) rb->SetPosition(rb->Position() + Vec3(0, 1.0f, 0));
    Step();
    for (RigidBody* rb : parts) rb->SetVelocity(Vec3(0, -17, 0));
    float worst = 0, fastestUp = 0;
    for (int i = 0; i < 40; ++i) {
        Step();
        worst = std::max(worst, WorstGap());
        float up = 0, mass = 0;
        for (RigidBody* rb : parts) {
            up += rb->Velocity().y * rb->Mass();
            mass += rb->Mass();
        }
        fastestUp = std::max(fastestUp, up / mass);
    }
    // Settled in the solve, not pulled shut afterwards with a kick that throws it up.
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(fastestUp, 0.5f);
}

TEST_F(RagdollTest, HardTumbleStaysWholeAndFinite) {
    Physics().SetGravity(Vec3(0, -13, 0));
    Floor();
    Build(0.25f);  // limp, as after a crash
    Step();
    // Thrown as one rigid body: 10 m/s down and forward, spinning at 12 rad/s, from 1.5 m up.
    Vec3 com(0.0f);
    float mass = 0;
    for (RigidBody* rb : parts) {
        rb->SetPosition(rb->Position() + Vec3(0, 1.5f, 0));
        com += rb->WorldCenterOfMass() * rb->Mass();
        mass += rb->Mass();
    }
    com /= mass;
    for (RigidBody* rb : parts) {
        Vec3 r = rb->WorldCenterOfMass() - com;
        rb->SetVelocity(Vec3(6, -10, 0) + glm::cross(Vec3(0, 0, 12), r));
        rb->SetAngularVelocity(Vec3(0, 0, 12));
    }
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        Step();
        worst = std::max(worst, WorstGap());
        for (RigidBody* rb : parts) {
            ASSERT_TRUE(std::isfinite(rb->Position().x) && std::isfinite(rb->Position().y)) << i;
            ASSERT_GT(rb->Position().y, -0.05f) << rb->GetObject()->name << " went through";
        }
    }
    // The impact opens joints by a few centimetres for a few steps; they close again.
    EXPECT_LT(worst, 0.08f);
    EXPECT_LT(WorstGap(), 0.01f);
    for (RigidBody* rb : parts) EXPECT_LT(glm::length(rb->Velocity()), 1.0f);  // came to rest
}

}  // namespace
}  // namespace tw
