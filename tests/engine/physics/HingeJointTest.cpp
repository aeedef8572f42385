// Hinge joints on a real Bullet world: the spring drive's law, limits, wide ranges, signs, and
// joints made and removed while the simulation runs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

constexpr int Planar = RigidBodyConstraints::FreezePositionZ |
                       RigidBodyConstraints::FreezeRotationX |
                       RigidBodyConstraints::FreezeRotationY;

// z rotation of a quaternion in degrees, (−180, 180].
float ZAngle(Quat q) {
    return 2.0f * std::atan2(q.z, q.w) * Rad2Deg;
}
float Wrap(float deg) {
    return DeltaAngle(0.0f, deg);
}

class HingeJointTest : public PhysicsFixture {
protected:
    // A 0.6 m bar hanging from a world pivot at the origin, turning in the x-y plane.
    RigidBody* Pendulum(float mass = 1.0f) {
        Object* o = GetScene().Create("Bar");
        auto* rb = o->Add<RigidBody>();
        rb->SetMass(mass);
        rb->SetConstraints(Planar);
        rb->SetAngularDrag(0);
        o->Add<BoxCollider>(Vec3(0.1f, 0.6f, 0.1f), Vec3(0, -0.3f, 0));
        return rb;
    }
    // Inertia of that bar about the pivot.
    static float PendulumInertia(float mass = 1.0f) {
        return mass * (0.36f + 0.01f) / 12.0f + mass * 0.09f;
    }
    HingeJoint* Hinge(RigidBody* rb, float k, float d, float target, float lo, float hi) {
        auto* j = rb->GetObject()->Add<HingeJoint>();
        j->SetAxis(Vec3(0, 0, 1));
        j->SetAnchor(Vec3(0.0f));
        j->SetUseLimits(true);
        j->SetLimits({lo, hi, 0});
        j->SetUseSpring(true);
        j->SetSpring({k, d, target});
        return j;
    }
};

TEST_F(HingeJointTest, SpringSettlesOnItsTargetInsideTheLimits) {
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* bar = Pendulum();
    float inertia = PendulumInertia(), w = 10.0f;
    HingeJoint* j = Hinge(bar, inertia * w * w, 2 * inertia * w, 30.0f, -60.0f, 90.0f);
    Step(100);
    ASSERT_TRUE(j->IsFormed());
    EXPECT_NEAR(j->Angle(), 30.0f, 0.5f);
    EXPECT_NEAR(j->Velocity(), 0.0f, 1.0f);
    // The hinge angle is the body's own turn about +z (counter-clockwise positive).
    EXPECT_NEAR(ZAngle(bar->Rotation()), 30.0f, 0.5f);
    // The pivot stays where it was.
    EXPECT_NEAR(glm::length(bar->GetObject()->Position()), 0.0f, 1e-3f);
}

TEST_F(HingeJointTest, SpringTorqueBalancesGravityAsTheLawSays) {
    // k·(target − θ) = m·g·r·sin θ at rest: the torque's size, not just its sign.
    RigidBody* bar = Pendulum();
    const float k = 5, d = 1, target = 40 * Deg2Rad, mgr = 9.81f * 0.3f;
    HingeJoint* j = Hinge(bar, k, d, 40.0f, -90.0f, 90.0f);
    Step(300);
    float theta = 0.5f;  // solve the balance by Newton's method
    for (int i = 0; i < 50; ++i)
        theta -= (k * (target - theta) - mgr * std::sin(theta)) / (-k - mgr * std::cos(theta));
    EXPECT_NEAR(j->Angle(), theta * Rad2Deg, 0.3f);
}

TEST_F(HingeJointTest, DamperIsImplicitInTheNextStepVelocity) {
    // Pivot through the centre of mass: only the damper acts. Implicit damping gives
    // ω₁ = ω₀ · I / (I + dt·d) exactly, however stiff d is.
    Physics().SetGravity(Vec3(0.0f));
    Object* o = GetScene().Create("Wheel");
    auto* rb = o->Add<RigidBody>();
    rb->SetConstraints(Planar);
    rb->SetAngularDrag(0);
    o->Add<BoxCollider>(Vec3(0.2f));
    const float inertia = (0.04f + 0.04f) / 12.0f;
    for (float d : {0.1f, 5.0f}) {
        auto* j = o->Add<HingeJoint>();
        j->SetUseSpring(true);
        j->SetSpring({0, d, 0});
        Step();
        rb->SetAngularVelocity(Vec3(0, 0, 5));
        Step();
        EXPECT_NEAR(rb->AngularVelocity().z, 5 * inertia / (inertia + 0.02f * d), 0.01f) << d;
        GetScene().DestroyImmediate(j);
    }
}

TEST_F(HingeJointTest, LimitHoldsAgainstATargetBeyondIt) {
    Physics().SetGravity(Vec3(0.0f));
    struct Case {
        float target, lo, hi, expected;
    } cases[] = {{120, -30, 45, 45}, {-120, -30, 45, -30}};
    for (const Case& c : cases) {
        RigidBody* bar = Pendulum();
        float inertia = PendulumInertia(), w = 16;
        HingeJoint* j = Hinge(bar, inertia * w * w, 2 * inertia * w, c.target, c.lo, c.hi);
        Step(60);
        EXPECT_NEAR(j->Angle(), c.expected, 1.0f) << c.target;
        EXPECT_NEAR(Wrap(ZAngle(bar->Rotation())), c.expected, 1.0f) << c.target;
        GetScene().DestroyImmediate(bar->GetObject());
    }
}

TEST_F(HingeJointTest, RangeWiderThanHalfATurnDrivesTheLongWayRound) {
    // A shoulder: −90..180. From −80 toward 175 the arm must swing forward through 0, not be
    // pressed into the −90 stop as a shortest-arc error would.
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* arm = Pendulum();
    float inertia = PendulumInertia(), w = 12;
    HingeJoint* j = Hinge(arm, inertia * w * w, 2 * inertia * w, -80.0f, -90.0f, 180.0f);
    Step(80);
    ASSERT_NEAR(j->Angle(), -80.0f, 1.0f);
    j->SetSpring({inertia * w * w, 2 * inertia * w, 175.0f});
    Step(120);
    EXPECT_NEAR(j->Angle(), 175.0f, 1.5f);
    // Both limits still hold at the ends of the 270° range.
    j->SetSpring({inertia * w * w, 2 * inertia * w, 250.0f});
    Step(80);
    EXPECT_NEAR(j->Angle(), 180.0f, 1.5f);
}

TEST_F(HingeJointTest, AngleIsTheChildsTurnRelativeToItsParent) {
    Physics().SetGravity(Vec3(0.0f));
    RigidBody* parent = DynamicBox("Parent", Vec3(0, 0, 0), Vec3(0.4f, 0.4f, 0.2f), 20.0f);
    parent->SetConstraints(Planar);
    parent->SetAngularVelocity(Vec3(0, 0, 1.0f));  // the parent turns; only the difference counts
    RigidBody* child = Pendulum(1.0f);
    child->GetObject()->SetPosition(Vec3(0, -0.2f, 0));
    float inertia = PendulumInertia(), w = 14;
    auto* j = child->GetObject()->Add<HingeJoint>();
    j->SetConnectedBody(parent);
    j->SetUseLimits(true);
    j->SetLimits({-45, 120, 0});
    j->SetUseSpring(true);
    j->SetSpring({inertia * w * w, 2 * inertia * w, 60.0f});
    Step(100);
    float relative = Wrap(ZAngle(child->Rotation()) - ZAngle(parent->Rotation()));
    EXPECT_NEAR(j->Angle(), 60.0f, 1.5f);
    EXPECT_NEAR(relative, j->Angle(), 0.1f);
    // The pivot holds on both bodies.
    Vec3 onParent = parent->Position() + parent->Rotation() * j->ConnectedAnchor();
    EXPECT_NEAR(glm::length(onParent - child->Position()), 0.0f, 0.01f);
}

TEST_F(HingeJointTest, GripMadeAndDroppedWhileFalling) {
    // A body pinned by hand to a world point mid-fall swings from it; dropping the joint at
    // once lets it fall again.
    RigidBody* bar = Pendulum();
    bar->GetObject()->SetPosition(Vec3(0, 3, 0));
    Step(10);
    Vec3 hand = bar->Position() + bar->Rotation() * Vec3(0, -0.6f, 0);
    auto* grip = bar->GetObject()->Add<HingeJoint>();
    grip->SetAutoConfigureConnectedAnchor(false);
    grip->SetAnchor(Vec3(0, -0.6f, 0));
    grip->SetConnectedAnchor(hand);
    bar->SetAngularVelocity(Vec3(0, 0, 3));
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        Step();
        Vec3 h = bar->Position() + bar->Rotation() * Vec3(0, -0.6f, 0);
        worst = std::max(worst, glm::length(h - hand));
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_GT(std::fabs(grip->Angle()), 5.0f);  // it swung
    GetScene().DestroyImmediate(grip);
    EXPECT_EQ(GetScene().FindAny<HingeJoint>(), nullptr);
    float vy = bar->Velocity().y;
    Step(10);
    EXPECT_NEAR(bar->Velocity().y, vy - 9.81f * 0.2f, 0.05f);  // nothing holds it any more
}

}  // namespace
}  // namespace tw
