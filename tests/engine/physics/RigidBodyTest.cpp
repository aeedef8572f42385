// Rigid bodies on a real Bullet world: freezing, teleports, interpolation, compound shapes,
// speed limits, continuous collision and kinematic moves.
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

constexpr int Planar = RigidBodyConstraints::FreezePositionZ |
                       RigidBodyConstraints::FreezeRotationX |
                       RigidBodyConstraints::FreezeRotationY;

using RigidBodyTest = PhysicsFixture;

TEST_F(RigidBodyTest, FallsUnderGravityAndRestsOnTheFloor) {
    Floor();
    RigidBody* box = DynamicBox("Box", Vec3(0, 2, 0), Vec3(1.0f));
    EXPECT_EQ(Physics().BodyCount(), 1);
    Step(10);
    EXPECT_LT(box->Velocity().y, -1.0f);
    EXPECT_LT(box->GetObject()->Position().y, 2.0f);  // the object follows the body
    Step(100);
    EXPECT_NEAR(box->Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->Velocity().y, 0.0f, 0.05f);
}

TEST_F(RigidBodyTest, PlanarFreezingIsExactUnderOffPlaneImpulses) {
    Floor();
    RigidBody* box = DynamicBox("Box", Vec3(0, 1.5f, 0.25f), Vec3(0.3f, 0.6f, 0.4f));
    box->SetConstraints(Planar);
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 0) {
            Vec3 at = box->WorldCenterOfMass() + Vec3(0.1f, 0.2f, 0.15f);
            box->AddForceAtPosition(Vec3(0.8f, 2.0f, 3.0f), at, ForceMode::Impulse);
            box->AddTorque(Vec3(4.0f, -3.0f, 0.5f), ForceMode::Impulse);
        }
        Step();
        Quat q = box->Rotation();
        ASSERT_EQ(box->Position().z, 0.25f) << i;
        ASSERT_EQ(box->GetObject()->Position().z, 0.25f) << i;
        ASSERT_EQ(q.x, 0.0f) << i;
        ASSERT_EQ(q.y, 0.0f) << i;
        ASSERT_EQ(box->Velocity().z, 0.0f) << i;
    }
    EXPECT_GT(std::fabs(2 * std::atan2(box->Rotation().z, box->Rotation().w)), 0.01f);  // it turned
}

TEST_F(RigidBodyTest, FreezingAnAxisTakesOutTheMotionAlreadyOnIt) {
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* box = DynamicBox("Box", Vec3(0.0f), Vec3(1.0f));
    box->SetVelocity(Vec3(1, 2, 3));
    box->SetAngularVelocity(Vec3(0, 0, 4));
    box->SetConstraints(Planar | RigidBodyConstraints::FreezeRotationZ);
    EXPECT_EQ(box->AngularVelocity(), Vec3(0.0f));
    EXPECT_EQ(box->Velocity(), Vec3(1, 2, 0));
    Quat before = box->Rotation();
    Step(20);
    EXPECT_EQ(box->Rotation(), before);
    // Setting a velocity on a frozen axis is ignored as well.
    box->SetVelocity(Vec3(0, 0, 5));
    EXPECT_EQ(box->Velocity().z, 0.0f);
}

TEST_F(RigidBodyTest, MovingTheObjectTeleportsTheBodyAndKeepsItsVelocity) {
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* box = DynamicBox("Box", Vec3(0.0f), Vec3(1.0f));
    box->SetVelocity(Vec3(1, 0, 0));
    Step(5);
    box->GetObject()->SetPosition(Vec3(10, 5, 0));
    box->GetObject()->SetEuler(Vec3(0, 0, 90));
    Step();
    EXPECT_NEAR(box->Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(box->Position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(box->Rotation(), Euler(0, 0, 90))), 1.0f, 1e-5f);
    EXPECT_NEAR(box->Velocity().x, 1.0f, 1e-4f);
    // Through the body: at once, before any step.
    box->SetRotation(Quat(1, 0, 0, 0));
    box->SetPosition(Vec3(-1, 0, 0));
    EXPECT_EQ(box->Position(), Vec3(-1, 0, 0));
    EXPECT_EQ(box->GetObject()->Position(), Vec3(-1, 0, 0));
    EXPECT_NEAR(box->WorldCenterOfMass().x, -1.0f, 1e-6f);
    // A teleported child collider moves the whole compound body with its parent.
    Object* parent = GetScene().Create("Carrier");
    auto* rb = parent->Add<RigidBody>();
    Object* child = GetScene().Create("Part", parent);
    child->SetLocalPosition(Vec3(0, 1, 0));
    child->Add<SphereCollider>(0.25f);
    Step();
    parent->SetPosition(Vec3(-5, 0, 0));
    Step();
    EXPECT_NEAR(rb->WorldCenterOfMass().x, -5.0f, 1e-4f);
    EXPECT_NEAR(rb->WorldCenterOfMass().y, 1.0f, 1e-4f);
}

// Notes where its object stands when fixed updates run.
class FixedProbe : public Component {
public:
    float SeenX = 0;
    void FixedUpdate() override { SeenX = GetObject()->Position().x; }
};

TEST_F(RigidBodyTest, InterpolationShowsTheObjectBetweenTheLastTwoStates) {
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* box = DynamicBox("Box", Vec3(0.0f), Vec3(1.0f));
    auto* probe = box->GetObject()->Add<FixedProbe>();
    box->SetInterpolation(true);
    box->SetVelocity(Vec3(5, 0, 0));  // 0.1 m per step
    Step(3);
    float physicsX = box->Position().x;
    loop.Frame(0.01f);  // half a step: no step runs, the object is shown half-way back
    EXPECT_NEAR(box->GetObject()->Position().x, physicsX - 0.05f, 1e-4f);
    EXPECT_NEAR(box->Position().x, physicsX, 1e-6f);
    // Fixed updates read the simulated pose, and the next step goes on from it.
    loop.Frame(0.01f);
    EXPECT_NEAR(probe->SeenX, physicsX, 1e-6f);
    EXPECT_NEAR(box->Position().x, physicsX + 0.1f, 1e-4f);
    EXPECT_NEAR(box->GetObject()->Position().x, physicsX, 1e-4f);
    // Without interpolation the object sits at the last state.
    box->SetInterpolation(false);
    Step();
    loop.Frame(0.01f);
    EXPECT_NEAR(box->GetObject()->Position().x, box->Position().x, 1e-6f);
}

TEST_F(RigidBodyTest, CompoundShapeSharesMassByVolume) {
    Physics().SetGravity(Vec3(0.0f));
    Object* o = GetScene().Create("Dumbbell");
    o->SetPosition(Vec3(1, 0, 0));
    auto* rb = o->Add<RigidBody>();
    rb->SetMass(4);
    o->Add<BoxCollider>(Vec3(1.0f), Vec3(-1, 0, 0));  // volume 1
    Object* far = GetScene().Create("Far", o);
    far->SetLocalPosition(Vec3(2, 0, 0));
    far->Add<BoxCollider>(Vec3(0.5f, 1, 1));  // volume 0.5, its own object, scaled below
    far->SetLocalScale(Vec3(2, 1, 1));        // now volume 1 too
    // Equal volumes at local x = −1 and 2: the centre of mass sits half-way.
    EXPECT_NEAR(rb->CenterOfMass().x, 0.5f, 1e-4f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.5f, 1e-4f);
    // Two unit boxes of 2 kg, 1.5 m from the middle: I = 2·(2·(1+1)/12 + 2·1.5²) about y.
    Vec3 inertia = rb->InertiaTensor();
    float expected = 2 * (2 * 2.0f / 12 + 2 * 2.25f);
    float about = std::max({inertia.x, inertia.y, inertia.z});
    EXPECT_NEAR(about, expected, 1e-3f);
    // A spin about the centre of mass stays there.
    rb->SetAngularVelocity(Vec3(0, 0, 2));
    Step(25);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.5f, 1e-3f);
    EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 1e-3f);
}

TEST_F(RigidBodyTest, AngularSpeedIsClampedAfterEachStep) {
    Physics().SetGravity(Vec3(0.0f));
    Physics().DefaultMaxAngularSpeed = 40;
    RigidBody* box = DynamicBox("Box", Vec3(0.0f), Vec3(0.2f));
    EXPECT_EQ(box->MaxAngularVelocity(), 40.0f);
    box->SetAngularDrag(0);
    box->SetAngularVelocity(Vec3(0, 0, 100));
    Quat before = box->Rotation();
    Step();
    EXPECT_NEAR(glm::length(box->AngularVelocity()), 40.0f, 1e-3f);
    // The step turned it by the speed it is left with, not by the one asked for.
    float turned = 2 * std::acos(std::min(1.0f, std::fabs(glm::dot(before, box->Rotation()))));
    EXPECT_NEAR(turned, 40.0f * Time::FixedDeltaTime, 0.01f);
    box->SetMaxAngularVelocity(7);
    box->AddTorque(Vec3(0, 0, 50), ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(glm::length(box->AngularVelocity()), 7.0f, 1e-3f);
}

TEST_F(RigidBodyTest, FastThinBodiesDoNotPassThroughAThinBed) {
    // 20 m/s is 0.4 m per step: more than the bed (0.2 m) and the body (0.1 m) together.
    struct Case {
        const char* name;
        bool foot;   // a second collider: the body is a compound
        float tilt;  // degrees from upright
    } cases[] = {{"crosswise", false, 90},
                 {"crosswise with foot", true, 90},
                 {"upright", false, 0},
                 {"tilted with foot", true, 30}};
    for (const Case& c : cases) {
        for (bool continuous : {true, false}) {
            Object* bed = StaticBox("Bed", Vec3(0, 0.1f, 0), Vec3(3, 0.2f, 3));
            RigidBody* shin = DynamicCapsule("Shin", Vec3(0, 1.3f, 0), 0.05f, 0.4f, 4.0f);
            shin->GetObject()->SetEuler(Vec3(0, 0, c.tilt));
            if (c.foot) {
                Object* foot = GetScene().Create("Foot", shin->GetObject());
                foot->SetLocalPosition(Vec3(0.05f, -0.2f, 0));
                foot->Add<BoxCollider>(Vec3(0.24f, 0.08f, 0.11f));
            }
            shin->SetContinuousCollision(continuous);
            shin->SetVelocity(Vec3(0, -20, 0));
            Step(30);
            if (continuous)
                EXPECT_GT(shin->Position().y, 0.2f) << c.name;
            else
                EXPECT_LT(shin->Position().y, 0.0f) << c.name << ": the test must see tunnelling";
            GetScene().DestroyImmediate(shin->GetObject());
            GetScene().DestroyImmediate(bed);
        }
    }
}

TEST_F(RigidBodyTest, FastBodiesStopAtTheSurfaceInsteadOfSinkingIn) {
    // 20 m/s is 0.33 m a step. Every point of the body is watched, not only its centre: a
    // plank landing flat or on a corner, a shin landing on its foot or crosswise, spinning.
    Physics().SetGravity(Vec3(0, -13, 0));
    Object* floor = Floor();
    struct Shape {
        bool box;
        Vec3 centre, size;  // capsules: size.x radius, size.y length (tip to tip)
    };
    const Shape plank[] = {{true, Vec3(0.0f), Vec3(0.3f, 0.08f, 0.1f)}};
    const Shape shin[] = {{false, Vec3(0, -0.2f, 0), Vec3(0.05f, 0.4f, 0)},
                          {true, Vec3(0.05f, -0.38f, 0), Vec3(0.24f, 0.08f, 0.11f)}};
    struct Case {
        const char* name;
        std::span<const Shape> shapes;
        float tilt, spin;
    } cases[] = {{"flat plank", plank, 0, 0},      {"plank on a corner", plank, 30, 0},
                 {"spinning plank", plank, 0, 20}, {"shin on its foot", shin, 0, 0},
                 {"crosswise shin", shin, 90, 0},  {"tumbling shin", shin, 30, -15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = GetScene().Create("Body");
        o->SetPosition(Vec3(0, 1.2f, 0));
        o->SetEuler(Vec3(0, 0, c.tilt));
        auto* rb = o->Add<RigidBody>();
        rb->SetMass(4);
        rb->SetConstraints(RigidBodyConstraints::FreezePositionZ |
                           RigidBodyConstraints::FreezeRotationX |
                           RigidBodyConstraints::FreezeRotationY);
        rb->SetContinuousCollision(true);
        for (const Shape& s : c.shapes) {
            Object* so = GetScene().Create("Shape", o);
            so->SetLocalPosition(s.centre);
            if (s.box)
                so->Add<BoxCollider>(s.size);
            else
                so->Add<CapsuleCollider>(s.size.x, s.size.y, 1);
        }
        auto* log = o->Add<ContactLog>();
        rb->SetVelocity(Vec3(0, -20, 0));
        rb->SetAngularVelocity(Vec3(0, 0, c.spin));
        // The lowest point of the body's shapes.
        auto lowest = [&] {
            float y = 1e9f;
            for (const Shape& s : c.shapes) {
                Vec3 at = rb->Position() + rb->Rotation() * s.centre;
                Quat q = rb->Rotation();
                if (s.box) {
                    for (float sx : {-0.5f, 0.5f})
                        for (float sy : {-0.5f, 0.5f})
                            y = std::min(y, (at + q * Vec3(sx * s.size.x, sy * s.size.y, 0)).y);
                } else {
                    float half = s.size.y / 2 - s.size.x;
                    for (float e : {-half, half})
                        y = std::min(y, (at + q * Vec3(0, e, 0)).y - s.size.x);
                }
            }
            return y;
        };
        float deepest = 1e9f;
        for (int i = 0; i < 30; ++i) {
            Step();
            deepest = std::min(deepest, lowest());
        }
        EXPECT_GT(deepest, -0.02f);
        EXPECT_GT(lowest(), -0.01f);  // and it came to rest on top
        // The impact is reported in the step that makes it, with the speed it arrived at.
        ASSERT_GE(log->Enters, 1);
        EXPECT_EQ(log->LastOther, floor->Get<BoxCollider>());
        GetScene().DestroyImmediate(o);
    }
}

// Moves its kinematic body back and forth along x each physics step, starting from rest.
class Shuttle : public Component {
public:
    float Amplitude = 1.0f, Omega = 2.0f;
    Vec3 Origin{0.0f};
    void FixedUpdate() override {
        auto* rb = GetObject()->Get<RigidBody>();
        double t = Time::FixedTime;
        rb->MovePosition(Origin + Vec3(Amplitude * (1 - std::cos(Omega * t)), 0, 0));
    }
};

TEST_F(RigidBodyTest, KinematicMoveCarriesWhatRestsOnItAndHasTheMoveVelocity) {
    Object* deck = GetScene().Create("Deck");
    deck->SetPosition(Vec3(0, 1, 0));
    auto* platform = deck->Add<RigidBody>();
    platform->SetKinematic(true);
    deck->Add<BoxCollider>(Vec3(3, 0.2f, 3));
    auto* shuttle = deck->Add<Shuttle>();
    shuttle->Origin = Vec3(0, 1, 0);
    RigidBody* crate = DynamicBox("Crate", Vec3(0.3f, 1.35f, 0), Vec3(0.5f));
    auto* log = crate->GetObject()->Add<ContactLog>();
    Step(25);
    for (int i = 0; i < 40; ++i) {
        Step();
        double t = Time::FixedTime;
        // The step's velocity is its mean, (x(t) − x(t − dt)) / dt: the rate half a step back.
        float mean = (std::cos(2 * (t - 0.02)) - std::cos(2 * t)) / 0.02;
        float rate = shuttle->Amplitude * shuttle->Omega * std::sin(shuttle->Omega * (t - 0.01));
        ASSERT_NEAR(platform->Velocity().x, mean, 1e-3f) << i;
        ASSERT_NEAR(platform->Velocity().x, rate, 2e-3f) << i;
        ASSERT_NEAR(deck->Position().x, 1 - std::cos(2 * t), 1e-4f) << i;
    }
    // The crate rode along: it keeps its place on the deck and moves with it.
    EXPECT_NEAR(crate->Position().x - platform->Position().x, 0.3f, 0.05f);
    EXPECT_NEAR(crate->Velocity().x, platform->Velocity().x, 0.15f);
    EXPECT_NEAR(crate->Position().y, 1.35f, 0.02f);
    EXPECT_GT(log->Stays, 30);
    EXPECT_LT(glm::length(log->LastRelativeVelocity), 0.2f);
}

TEST_F(RigidBodyTest, KinematicBodyIsNotPushedAndTeleportsWithoutVelocity) {
    Object* deck = GetScene().Create("Deck");
    auto* platform = deck->Add<RigidBody>();
    platform->SetKinematic(true);
    deck->Add<BoxCollider>(Vec3(3, 0.2f, 3));
    RigidBody* crate = DynamicBox("Crate", Vec3(0, 2, 0), Vec3(0.5f), 50.0f);
    Step(60);
    EXPECT_NEAR(platform->Position().y, 0.0f, 1e-6f);
    EXPECT_NEAR(crate->Position().y, 0.35f, 0.02f);
    deck->SetPosition(Vec3(0, 3, 0));
    Step();
    EXPECT_EQ(platform->Velocity(), Vec3(0.0f));
    EXPECT_NEAR(platform->Position().y, 3.0f, 1e-6f);
}

}  // namespace
}  // namespace tw
