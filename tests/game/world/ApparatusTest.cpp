// Movers, swingers and spinning decorations on the real loop and physics world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Object.h"
#include "game/world/Bar.h"
#include "game/world/Mover.h"
#include "game/world/Spin.h"
#include "game/world/Swinger.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

using ApparatusTest = PhysicsFixture;

float ZAngle(Quat q) {
    return 2.0f * std::atan2(q.z, q.w) * Rad2Deg;
}

RigidBody* Kinematic(Object* o) {
    auto* rb = o->Add<RigidBody>();
    rb->SetKinematic(true);
    rb->SetInterpolation(true);
    return rb;
}

TEST_F(ApparatusTest, MoverPeriodBelowATenthActsAsATenth) {
    Object* o = GetScene().Create("Mover");
    auto* m = o->Add<Mover>();
    for (float p : {0.0f, -2.0f, 0.05f}) {
        m->Init(Vec3(1, 0, 0), p, 0);
        EXPECT_EQ(m->Period(), 0.1f) << p;
    }
    m->Init(Vec3(1, 0, 0), 3, 0);
    EXPECT_EQ(m->Period(), 3.0f);
}

TEST_F(ApparatusTest, MoverDrivesItsKinematicBodyAndCarriesABox) {
    Object* o = GetScene().Create("Mover");
    o->SetPosition(Vec3(2, 1, 0));
    RigidBody* rb = Kinematic(o);
    Object* deck = GetScene().Create("Deck", o);
    deck->Add<BoxCollider>(Vec3(3, 0.2f, 2), Vec3(0, -0.1f, 0));
    auto* mover = o->Add<Mover>();
    // Phase 0 starts the deck from its build pose; another phase would jump it there.
    const float period = 4, phase = 0;
    mover->Init(Vec3(0, 0.5f, 0), period, phase);  // up and down
    RigidBody* box = DynamicBox("Box", Vec3(2, 1.25f, 0), Vec3(0.5f));
    for (int i = 0; i < 100; ++i) {
        Step();
        double t = Time::FixedTime;
        float y = 1 + 0.5f * static_cast<float>(std::sin(t * 2 * Pi / period + phase));
        ASSERT_NEAR(rb->Position().y, y, 1e-4f) << i;
        ASSERT_NEAR(rb->Position().x, 2.0f, 1e-6f);
    }
    EXPECT_GT(std::fabs(rb->Velocity().y), 0.05f);
    // The box rides the deck up and down, resting on top of it.
    EXPECT_NEAR(box->Position().y - rb->Position().y, 0.25f, 0.03f);
}

TEST_F(ApparatusTest, SwingerHangsAtTheBottomAtClockZeroAndReachesItsAmplitude) {
    Object* o = GetScene().Create("Trapeze");
    RigidBody* rb = Kinematic(o);
    o->Add<Bar>()->Rb = rb;
    auto* s = o->Add<Swinger>();
    const Vec3 pivot(3, 6, 0);
    const float len = 2, period = 2;
    s->Init(pivot, len, 30, period, 0);
    EXPECT_NEAR(glm::length(o->Position() - (pivot + Vec3(0, -len, 0))), 0.0f, 1e-5f);
    EXPECT_NEAR(ZAngle(o->Rotation()), 0.0f, 1e-4f);
    Step(25);  // a quarter period of 0.02 s steps
    ASSERT_NEAR(Time::FixedTime, period / 4, 1e-6);
    float a = 30 * Deg2Rad;
    Vec3 expected = pivot + len * Vec3(std::sin(a), -std::cos(a), 0);
    EXPECT_NEAR(glm::length(rb->Position() - expected), 0.0f, 1e-4f);
    EXPECT_NEAR(ZAngle(rb->Rotation()), 30.0f, 1e-3f);
    // The swing was a kinematic move: the bar's velocity (the step's mean) nearly vanishes at
    // the top and peaks at the bottom.
    EXPECT_LT(glm::length(rb->Velocity()), 0.15f);
    Step(25);
    EXPECT_NEAR(ZAngle(rb->Rotation()), 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(rb->Velocity()), len * 30 * Deg2Rad * 2 * Pi / period, 0.05f);
    EXPECT_EQ(Bar::All().size(), 1u);
}

TEST_F(ApparatusTest, AGripOnASwingingTrapezeStaysOnTheBar) {
    Object* o = GetScene().Create("Trapeze");
    RigidBody* rb = Kinematic(o);
    auto* bar = o->Add<Bar>();
    bar->Rb = rb;
    o->Add<Swinger>()->Init(Vec3(0, 6, 0), 2, 35, 3, 0);
    Step();
    // An arm caught by its hand point, pinned in the trapeze's own frame.
    RigidBody* arm =
        DynamicCapsule("LowerArm", o->Position() + Vec3(0, 0.3f, -0.2f), 0.045f, 0.3f, 1.5f);
    arm->SetConstraints(RigidBodyConstraints::FreezePositionZ |
                        RigidBodyConstraints::FreezeRotationX |
                        RigidBodyConstraints::FreezeRotationY);
    Vec3 hand = arm->Position() + Vec3(0, -0.3f, 0);
    auto* grip = arm->GetObject()->Add<HingeJoint>();
    grip->SetAutoConfigureConnectedAnchor(false);
    grip->SetAnchor(Vec3(0, -0.3f, 0));
    grip->SetConnectedBody(bar->Rb.Get());
    grip->SetConnectedAnchor(
        o->InverseTransformPoint(Vec3(o->Position().x, o->Position().y, hand.z)));
    float worst = 0;
    for (int i = 0; i < 75; ++i) {
        Step();
        Vec3 h = arm->Position() + arm->Rotation() * Vec3(0, -0.3f, 0);
        Vec3 onBar = rb->Position() + Vec3(0, 0, hand.z);
        worst = std::max(worst, glm::length(h - onBar));
    }
    EXPECT_LT(worst, 0.025f) << "the grip trails the bar";  // a step behind it is ~5 cm
}

TEST_F(ApparatusTest, SwingerWithoutABodyIsOnlyPlaced) {
    Object* o = GetScene().Create("Prop");
    auto* s = o->Add<Swinger>();
    s->Init(Vec3(0, 5, 0), 1, 45, 0, Pi / 2);  // phase a quarter turn: starts at 45°
    EXPECT_EQ(s->Period(), 0.1f);
    EXPECT_NEAR(ZAngle(o->Rotation()), 45.0f, 1e-3f);
    Vec3 placed = o->Position();
    Step(3);
    EXPECT_EQ(o->Position(), placed);
}

TEST_F(ApparatusTest, SpinTurnsAboutItsOwnAxesOnceInTwelveSeconds) {
    Object* holder = GetScene().Create("Flag");
    holder->SetEuler(Vec3(90, 0, 0));  // tipped over: its local up is world +z
    auto* spin = holder->Add<Spin>();
    EXPECT_EQ(spin->Speed, Vec3(0, 30, 0));
    Vec3 up = holder->Up();
    Quat start = holder->Rotation();
    for (int i = 0; i < 180; ++i) loop.Frame(1.0f / 60);       // 3 s: a quarter turn
    EXPECT_NEAR(glm::length(holder->Up() - up), 0.0f, 1e-4f);  // about its own up axis
    EXPECT_NEAR(Angle(start, holder->Rotation()), 90.0f, 0.05f);
    for (int i = 0; i < 540; ++i) loop.Frame(1.0f / 60);  // 12 s in all
    EXPECT_NEAR(Angle(start, holder->Rotation()), 0.0f, 0.1f);
}

}  // namespace
}  // namespace tw
