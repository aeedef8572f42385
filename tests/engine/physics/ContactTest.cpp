// Contact reports and friction on a real Bullet world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

using ContactTest = PhysicsFixture;

TEST_F(ContactTest, RestingBoxEntersOnceThenStaysEveryStepThenExits) {
    Object* floor = Floor();
    auto* floorLog = floor->Add<ContactLog>();
    RigidBody* box = DynamicBox("Box", Vec3(0, 0.5f, 0), Vec3(1.0f));
    auto* log = box->GetObject()->Add<ContactLog>();
    Step();
    EXPECT_EQ(log->Enters, 1);
    EXPECT_EQ(log->Stays, 0);
    Step(50);
    EXPECT_EQ(log->Enters, 1);
    EXPECT_EQ(log->Stays, 50);
    EXPECT_EQ(log->Exits, 0);
    ASSERT_EQ(log->Times.size(), 51u);
    for (size_t i = 1; i < log->Times.size(); ++i)  // one report per physics step
        EXPECT_NEAR(log->Times[i] - log->Times[i - 1], 0.02, 1e-6);
    EXPECT_EQ(log->LastOther, floor->Get<BoxCollider>());
    EXPECT_NEAR(log->LastNormal.y, 1.0f, 1e-3f);  // from the floor toward the box
    EXPECT_GE(log->LastPointCount, 1);
    EXPECT_NEAR(log->LastImpulse.y, 9.81f * 0.02f, 0.02f);  // holding up one step of weight
    // The static side hears the same pair.
    EXPECT_EQ(floorLog->Enters, 1);
    EXPECT_EQ(floorLog->Stays, 50);
    EXPECT_NEAR(floorLog->LastNormal.y, -1.0f, 1e-3f);
    // Lifted away: one exit on each side, then silence.
    box->GetObject()->SetPosition(Vec3(0, 3, 0));
    Step();
    EXPECT_EQ(log->Exits, 1);
    EXPECT_EQ(floorLog->Exits, 1);
    Step(5);
    EXPECT_EQ(log->Exits, 1);
    EXPECT_EQ(log->Stays, 50);
}

TEST_F(ContactTest, ABodyLeavingASurfaceStopsTouchingInTheStepThatTakesItAway) {
    // The step's contacts are found before it moves the bodies; the reports say where the
    // step left them. A box thrown up off the floor is gone from it in that same step.
    Floor();
    RigidBody* box = DynamicBox("Box", Vec3(0, 0.5f, 0), Vec3(1.0f));
    auto* log = box->GetObject()->Add<ContactLog>();
    Step(10);
    ASSERT_EQ(log->Enters, 1);
    const int stays = log->Stays;
    box->SetVelocity(Vec3(0, 3, 0));  // 6 cm in one step
    Step();
    EXPECT_EQ(log->Stays, stays);
    EXPECT_EQ(log->Exits, 1);
}

TEST_F(ContactTest, ImpactReportsTheApproachVelocity) {
    Floor();
    RigidBody* box = DynamicBox("Box", Vec3(0, 1.0f, 0), Vec3(1.0f));
    auto* log = box->GetObject()->Add<ContactLog>();
    box->SetVelocity(Vec3(0, -6, 0));
    for (int i = 0; i < 20 && log->Enters == 0; ++i) Step();
    ASSERT_EQ(log->Enters, 1);
    // 6 m/s plus half a metre of free fall, this body relative to the floor.
    EXPECT_NEAR(log->LastRelativeVelocity.y, -std::sqrt(36 + 2 * 9.81f * 0.5f), 0.25f);
    EXPECT_GT(log->LastImpulse.y, 4.0f);  // the impact's momentum
}

TEST_F(ContactTest, ReportsReachTheBodysObjectAndTheColliderObject) {
    Floor();
    Object* body = GetScene().Create("Body");
    body->SetPosition(Vec3(0, 1, 0));
    body->Add<RigidBody>();
    auto* bodyLog = body->Add<ContactLog>();
    Object* shin = GetScene().Create("Shin", body);
    shin->SetLocalPosition(Vec3(0, -0.75f, 0));
    auto* shinCollider = shin->Add<BoxCollider>(Vec3(0.5f));
    auto* shinLog = shin->Add<ContactLog>();
    Object* head = GetScene().Create("Head", body);
    head->SetLocalPosition(Vec3(0, 0.5f, 0));
    head->Add<SphereCollider>(0.2f);
    auto* headLog = head->Add<ContactLog>();
    Step(30);
    EXPECT_EQ(shinLog->Enters, 1);
    EXPECT_EQ(bodyLog->Enters, 1);
    EXPECT_EQ(headLog->Enters, 0);  // the head never touched anything
    EXPECT_EQ(bodyLog->Stays, shinLog->Stays);
    // The floor sees the shin collider, not the compound as a whole.
    auto* floorLog = GetScene().Find("Floor")->Add<ContactLog>();
    Step();
    EXPECT_EQ(floorLog->LastOther, shinCollider);
}

TEST_F(ContactTest, IgnoredPairsPassThroughEachOther) {
    Object* floor = Floor();
    RigidBody* ghost = DynamicBox("Ghost", Vec3(-2, 1, 0), Vec3(0.5f));
    RigidBody* solid = DynamicBox("Solid", Vec3(2, 1, 0), Vec3(0.5f));
    Physics().IgnoreCollision(ghost->GetObject()->Get<Collider>(), floor->Get<Collider>());
    EXPECT_TRUE(
        Physics().IsIgnoringCollision(floor->Get<Collider>(), ghost->GetObject()->Get<Collider>()));
    Step(60);
    EXPECT_LT(ghost->Position().y, -2.0f);
    EXPECT_NEAR(solid->Position().y, 0.25f, 0.02f);
    // Ignored while already resting: the standing pair is dropped at once and it sinks.
    Physics().IgnoreCollision(solid->GetObject()->Get<Collider>(), floor->Get<Collider>());
    Step(30);
    EXPECT_LT(solid->Position().y, -0.5f);
    // Restored: collisions come back for new contacts.
    Physics().IgnoreCollision(solid->GetObject()->Get<Collider>(), floor->Get<Collider>(), false);
    solid->SetPosition(Vec3(2, 1, 0));
    solid->SetVelocity(Vec3(0.0f));
    Step(60);
    EXPECT_NEAR(solid->Position().y, 0.25f, 0.02f);
}

TEST_F(ContactTest, IgnoringOneColliderOfACompoundKeepsTheOthers) {
    Object* floor = Floor();
    Object* body = GetScene().Create("Body");
    body->SetPosition(Vec3(0, 1, 0));
    auto* rb = body->Add<RigidBody>();
    auto* low = body->Add<BoxCollider>(Vec3(0.4f), Vec3(0, -0.5f, 0));
    body->Add<BoxCollider>(Vec3(0.4f), Vec3(0, -1.0f, 0));
    Physics().IgnoreCollision(low, floor->Get<Collider>());
    // Both children hang below; only the lower one (not ignored) may rest on the floor.
    rb->SetConstraints(RigidBodyConstraints::FreezeRotation);
    Step(80);
    EXPECT_NEAR(rb->Position().y, 1.2f, 0.03f);
}

struct FrictionCase {
    const char* name;
    float floorFriction;
    PhysicMaterialCombine floorMode;
    float boxFriction;
    PhysicMaterialCombine boxMode;
    float combined;
};

TEST_F(ContactTest, FrictionCombineGivesTheSlidingDistance) {
    using M = PhysicMaterialCombine;
    const FrictionCase cases[] = {
        {"average", 0.4f, M::Average, 0.6f, M::Average, 0.5f},
        {"minimum wins over average", 0.8f, M::Average, 0.2f, M::Minimum, 0.2f},
        {"multiply", 0.5f, M::Multiply, 0.8f, M::Average, 0.4f},
        {"maximum wins over all", 0.3f, M::Maximum, 0.6f, M::Minimum, 0.6f},
    };
    const float v0 = 4.0f, g = 9.81f;
    for (const FrictionCase& c : cases) {
        Object* floor = Floor();
        floor->Get<Collider>()->SetMaterial(std::make_shared<PhysicMaterial>(
            "F", c.floorFriction, c.floorFriction, 0, c.floorMode, M::Average));
        RigidBody* box = DynamicBox("Box", Vec3(-6, 0.25f, 0), Vec3(1, 0.5f, 1));
        box->GetObject()->Get<Collider>()->SetMaterial(std::make_shared<PhysicMaterial>(
            "B", c.boxFriction, c.boxFriction, 0, c.boxMode, M::Average));
        box->SetConstraints(RigidBodyConstraints::FreezeRotation);
        Step(2);
        box->SetVelocity(Vec3(v0, 0, 0));
        float x0 = box->Position().x;
        Step(250);
        float expected = v0 * v0 / (2 * c.combined * g);
        EXPECT_NEAR(box->Velocity().x, 0.0f, 1e-3f) << c.name;
        EXPECT_NEAR(box->Position().x - x0, expected, 0.05f * expected) << c.name;
        GetScene().DestroyImmediate(box->GetObject());
        GetScene().DestroyImmediate(floor);
    }
}

TEST_F(ContactTest, BouncinessCombinesToo) {
    Object* floor = Floor();
    floor->Get<Collider>()->SetMaterial(
        std::make_shared<PhysicMaterial>("Rubber", 0.6f, 0.6f, 0.8f, PhysicMaterialCombine::Average,
                                         PhysicMaterialCombine::Maximum));
    RigidBody* ball = DynamicBox("Ball", Vec3(0, 0.8f, 0), Vec3(0.5f));
    ball->SetConstraints(RigidBodyConstraints::FreezeRotation);
    ball->SetVelocity(Vec3(0, -5, 0));
    float best = 0;
    for (int i = 0; i < 20; ++i) {
        Step();
        best = std::max(best, ball->Velocity().y);
    }
    // max(0, 0.8) of the impact speed (5 m/s plus 0.55 m of fall), back up.
    EXPECT_NEAR(best, 0.8f * std::sqrt(25 + 2 * 9.81f * 0.55f), 0.3f);
}

}  // namespace
}  // namespace tw
