/*
 * Builds simple bodies in the loop's scene and advances physics in frames as long as one fixed
 * step, while the contact log copies out the numbers of each enter or stay report. The step length
 * is a process-wide setting that the constructor sets and Step reads for every frame.
 */
#include "tests/support/PhysicsFixture.h"

#include "engine/physics/PhysicsWorld.h"

namespace tw {

// Exits do not pass through here, so after one the Last values still describe the latest enter or
// stay.
void ContactLog::Record(const Contact& c, int& counter) {
    ++counter;
    LastOther = c.OtherCollider;
    LastRelativeVelocity = c.RelativeVelocity;
    LastImpulse = c.Impulse;
    LastPointCount = static_cast<int>(c.Points.size());
    // Only the first point's normal is kept; a report without points gives zero.
    LastNormal = c.Points.empty() ? Vec3(0.0f) : c.Points[0].Normal;
    Times.push_back(Time::FixedTime);
}

PhysicsFixture::PhysicsFixture() {
    Time::FixedDeltaTime = 0.02f;
}

PhysicsFixture::~PhysicsFixture() = default;

void PhysicsFixture::Step(int n) {
    for (int i = 0; i < n; ++i) loop.Frame(Time::FixedDeltaTime);
}

Object* PhysicsFixture::StaticBox(const char* name, Vec3 position, Vec3 size) {
    Object* o = GetScene().Create(name);
    o->SetPosition(position);
    o->Add<BoxCollider>(size);
    return o;
}

Object* PhysicsFixture::Floor(float y) {
    // The box is 1 thick and placed by its centre: for y = 2 the centre is at 1.5.
    return StaticBox("Floor", Vec3(0, y - 0.5f, 0), Vec3(20, 1, 20));
}

RigidBody* PhysicsFixture::DynamicBox(const char* name, Vec3 position, Vec3 size, float mass) {
    Object* o = GetScene().Create(name);
    o->SetPosition(position);
    auto* rb = o->Add<RigidBody>();
    rb->SetMass(mass);
    o->Add<BoxCollider>(size);
    return rb;
}

RigidBody* PhysicsFixture::DynamicCapsule(const char* name, Vec3 position, float radius,
                                          float height, float mass) {
    Object* o = GetScene().Create(name);
    o->SetPosition(position);
    auto* rb = o->Add<RigidBody>();
    rb->SetMass(mass);
    o->Add<CapsuleCollider>(radius, height, 1);
    return rb;
}

}  // namespace tw
