#pragma once
// A real Bullet world driven by the real loop, one fixed step per frame, plus builders for
// the bodies scenario tests keep making.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Loop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"

namespace tw {

/// Counts the contact reports its object receives and keeps the last one's numbers.
class ContactLog : public Component {
public:
    int Enters = 0, Stays = 0, Exits = 0;
    Collider* LastOther = nullptr;
    Vec3 LastRelativeVelocity{0.0f};
    Vec3 LastImpulse{0.0f};
    Vec3 LastNormal{0.0f};
    int LastPointCount = 0;
    /// Physics-clock times of the reports, in order.
    std::vector<double> Times;

    void OnContactEnter(const Contact& c) override { Record(c, Enters); }
    void OnContactStay(const Contact& c) override { Record(c, Stays); }
    void OnContactExit(const Contact&) override { ++Exits; }

private:
    void Record(const Contact& c, int& counter);
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture();
    ~PhysicsFixture() override;

    /// Runs n frames of exactly one fixed step each.
    void Step(int n = 1);

    /// A static box collider (no rigid body).
    Object* StaticBox(const char* name, Vec3 position, Vec3 size);
    /// A 20 × 1 × 20 static floor whose top is at y.
    Object* Floor(float y = 0.0f);
    /// A dynamic box: rigid body of the given mass with one box collider.
    RigidBody* DynamicBox(const char* name, Vec3 position, Vec3 size, float mass = 1.0f);
    /// A dynamic capsule along local y.
    RigidBody* DynamicCapsule(const char* name, Vec3 position, float radius, float height,
                              float mass = 1.0f);

    Scene& GetScene() { return loop.GetScene(); }
    PhysicsWorld& Physics() { return loop.Physics(); }

    Loop loop;
};

}  // namespace tw
