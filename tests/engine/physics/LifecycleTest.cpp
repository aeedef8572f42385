// Bodies, colliders and joints coming and going while the simulation runs, in any order.
#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

class LifecycleTest : public PhysicsFixture {
protected:
    // A parent box with a child bar hinged to it, both falling onto the floor.
    void Chain() {
        Floor();
        parent = DynamicBox("Parent", Vec3(0, 2, 0), Vec3(0.4f));
        child = DynamicBox("Child", Vec3(0, 1.5f, 0), Vec3(0.1f, 0.6f, 0.1f));
        joint = child->GetObject()->Add<HingeJoint>();
        joint->SetConnectedBody(parent);
        joint->SetAnchor(Vec3(0, 0.3f, 0));
        joint->SetUseSpring(true);
        joint->SetSpring({20, 2, 30});
        Step(5);
        ASSERT_TRUE(joint->IsFormed());
    }
    RigidBody *parent = nullptr, *child = nullptr;
    HingeJoint* joint = nullptr;
};

TEST_F(LifecycleTest, DestroyingTheJointedChildMidSimulation) {
    Chain();
    GetScene().DestroyImmediate(child->GetObject());
    EXPECT_EQ(Physics().BodyCount(), 1);
    Step(150);
    EXPECT_NEAR(parent->Position().y, 0.2f, 0.03f);  // the parent carries on alone
}

TEST_F(LifecycleTest, DestroyingTheConnectedParentBreaksTheJoint) {
    Chain();
    GetScene().DestroyImmediate(parent->GetObject());
    EXPECT_FALSE(joint->IsFormed());
    Step(60);
    EXPECT_FALSE(joint->IsFormed());  // it never re-forms onto the world
    EXPECT_LT(child->Position().y, 0.5f);
}

TEST_F(LifecycleTest, DeferredDestroyFromAContactCallback) {
    // A component that destroys its own object on first touch, and one that destroys the
    // other side at once.
    struct SelfDestruct : Component {
        void OnContactEnter(const Contact&) override {
            GetObject()->GetScene()->Destroy(GetObject());
        }
    };
    struct Smash : Component {
        void OnContactEnter(const Contact& c) override {
            if (c.OtherBody) GetObject()->GetScene()->DestroyImmediate(c.OtherBody->GetObject());
        }
        void OnContactStay(const Contact& c) override { OnContactEnter(c); }
    };
    Floor();
    RigidBody* a = DynamicBox("A", Vec3(-2, 0.6f, 0), Vec3(1.0f));
    a->GetObject()->Add<SelfDestruct>();
    a->GetObject()->Add<ContactLog>();
    RigidBody* b = DynamicBox("B", Vec3(2, 0.6f, 0), Vec3(1.0f));
    RigidBody* c = DynamicBox("C", Vec3(2, 1.6f, 0), Vec3(1.0f));
    b->GetObject()->Add<Smash>();  // destroys C when C lands on it
    Step(40);
    EXPECT_EQ(GetScene().Find("A"), nullptr);
    EXPECT_EQ(GetScene().Find("C"), nullptr);
    EXPECT_NE(GetScene().Find("B"), nullptr);
    (void)c;
    EXPECT_EQ(Physics().BodyCount(), 1);
}

TEST_F(LifecycleTest, DeactivatedObjectsLeaveAndReturn) {
    Chain();
    child->GetObject()->SetActive(false);
    EXPECT_EQ(Physics().BodyCount(), 1);
    EXPECT_FALSE(joint->IsFormed());
    Step(5);
    child->GetObject()->SetActive(true);
    Step();
    EXPECT_EQ(Physics().BodyCount(), 2);
    EXPECT_TRUE(joint->IsFormed());
    // A collider switched off stops colliding; its body falls through the floor.
    parent->GetObject()->Get<Collider>()->SetEnabled(false);
    GetScene().DestroyImmediate(joint);
    Step(100);
    EXPECT_LT(parent->Position().y, -1.0f);
}

TEST_F(LifecycleTest, AddingAndRemovingCollidersReshapesTheBody) {
    Floor();
    RigidBody* rb = DynamicBox("Box", Vec3(0, 2, 0), Vec3(0.5f));
    Step(60);
    EXPECT_NEAR(rb->Position().y, 0.25f, 0.02f);
    Object* leg = GetScene().Create("Leg", rb->GetObject());
    leg->SetLocalPosition(Vec3(0, -0.5f, 0));
    leg->Add<BoxCollider>(Vec3(0.5f));
    rb->SetConstraints(RigidBodyConstraints::FreezeRotation);
    Step(60);
    EXPECT_NEAR(rb->Position().y, 0.75f, 0.03f);  // now standing on the leg
    GetScene().DestroyImmediate(leg);
    Step(60);
    EXPECT_NEAR(rb->Position().y, 0.25f, 0.03f);
}

TEST(PhysicsTeardown, EitherOrderOfWorldAndSceneIsSafe) {
    // The world going first: components must not reach back into it afterwards.
    {
        auto scene = std::make_unique<Scene>();
        auto world = std::make_unique<PhysicsWorld>();
        Object* a = scene->Create("A");
        auto* rb = a->Add<RigidBody>();
        a->Add<BoxCollider>();
        Object* b = scene->Create("B");
        b->Add<RigidBody>();
        b->Add<HingeJoint>()->SetConnectedBody(rb);
        world->Step(0.02f);
        world.reset();
        rb->SetVelocity(Vec3(1, 0, 0));
        EXPECT_FALSE(rb->IsSimulated());
        scene.reset();
    }
    // And the usual order, through the loop, with everything still alive.
    {
        Loop loop;
        Object* a = loop.GetScene().Create("A");
        a->Add<RigidBody>();
        a->Add<CapsuleCollider>();
        a->Add<HingeJoint>();
        loop.Frame(0.02f);
        EXPECT_EQ(loop.Physics().BodyCount(), 1);
    }
}

}  // namespace
}  // namespace tw
